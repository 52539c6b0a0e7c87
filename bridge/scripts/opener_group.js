// The opener group's link clicks: a link that would open a new window (target "_blank", or a
// click with Control or Shift held) to a web, mail or telephone address is opened by the
// desktop's default application instead. The outcome of the request is not waited for.
window.addEventListener('click', function (event) {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  var link = event.composedPath().find(function (node) {
    return typeof node.nodeName === 'string' && node.nodeName.toUpperCase() === 'A';
  });
  if (!link || !link.href) return;
  if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
  var url;
  try {
    url = new URL(link.href);
  } catch (e) {
    return;
  }
  if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) === -1) return;
  event.preventDefault();
  window[__RENDER_INTERNALS__].invoke('plugin:opener|open_url', { url: url });
});
