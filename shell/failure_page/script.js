(function () {
  var line = document.getElementById('next-try');
  var button = document.getElementById('try-now');
  var left = Number(line.getAttribute('data-seconds'));
  function say(text) { if (line.textContent !== text) line.textContent = text; }
  function show() { say(left > 0 ? 'Trying again in ' + left + ' s' : 'Trying again\u2026'); }
  show();
  var timer = setInterval(function () {
    left -= 1;
    show();
    if (left <= 0) clearInterval(timer);
  }, 1000);
  button.addEventListener('click', function () {
    clearInterval(timer);
    button.disabled = true;
    say('Trying again\u2026');
    location.replace(button.getAttribute('data-url'));
  });
})();
