// The event group: removing a listener unregisters its handler's callback.
Object.defineProperty(window, __RENDER_EVENT_INTERNALS__, {
  value: {
    unregisterListener: function (event, id) {
      var all = window[__RENDER_LISTENERS_OBJECT__];
      var listeners = all ? all[event] : undefined;
      if (!listeners) return;
      var listener = listeners[id];
      if (listener) window[__RENDER_INTERNALS__].unregisterCallback(listener.handlerId);
    },
  },
});
