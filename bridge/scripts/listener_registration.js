(function () {
  var all = window[__RENDER_LISTENERS_OBJECT__];
  if (!all) {
    all = Object.create(null);
    Object.defineProperty(window, __RENDER_LISTENERS_OBJECT__, { value: all });
  }
  var event = __RENDER_EVENT__;
  if (!all[event]) all[event] = Object.create(null);
  Object.defineProperty(all[event], __RENDER_LISTENER_ID__, {
    value: { target: __RENDER_TARGET__, handlerId: __RENDER_HANDLER_ID__ },
    configurable: true,
  });
})();
