// Zoom keys: the command key with "-", "=" or "+", or "0", and the wheel with Control held,
// change the page's zoom level in steps of 0.2 between 0.2 and 10.
(function () {
  var operatingSystem = __RENDER_OPERATING_SYSTEM__;
  var level = 1;

  function commandKeyHeld(event) {
    return operatingSystem === 'macos' ? event.metaKey : event.ctrlKey;
  }

  function zoomTo(next) {
    level = Math.min(10, Math.max(0.2, next));
    window[__RENDER_INTERNALS__].invoke('plugin:webview|set_webview_zoom', { value: level });
  }

  window.addEventListener('keydown', function (event) {
    if (!commandKeyHeld(event)) return;
    if (event.key === '-') {
      zoomTo(level - 0.2);
    } else if (event.key === '=' || event.key === '+') {
      zoomTo(level + 0.2);
    } else if (event.key === '0') {
      zoomTo(1);
    }
  });

  // Not passive, which wheel listeners on the window are by default: the page must not scroll
  // while it zooms.
  window.addEventListener(
    'mousewheel',
    function (event) {
      if (!event.ctrlKey) return;
      event.preventDefault();
      zoomTo(event.deltaY < 0 ? level + 0.2 : level - 0.2);
    },
    { passive: false },
  );
})();
