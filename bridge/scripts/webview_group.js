// The webview group: printing is a command of the shell.
window.print = function () {
  return window[__RENDER_INTERNALS__].invoke('plugin:webview|print');
};
