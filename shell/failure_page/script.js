(function () {
  var line = document.getElementById('next-try');
  var button = document.getElementById('try-now');
  // No countdown where the shell does not try again by itself.
  var left = line ? Number(line.getAttribute('data-seconds')) : 0;
  function say(text) { if (line && line.textContent !== text) line.textContent = text; }
  function show() { say(left > 0 ? 'Trying again in ' + left + ' s' : 'Trying again\u2026'); }
  var timer = null;
  if (line) {
    show();
    timer = setInterval(function () {
      left -= 1;
      show();
      if (left <= 0) clearInterval(timer);
    }, 1000);
  }
  button.addEventListener('click', function () {
    if (timer !== null) clearInterval(timer);
    button.disabled = true;
    say('Trying again\u2026');
    location.replace(button.getAttribute('data-url'));
  });
})();
