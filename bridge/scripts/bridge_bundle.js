// The bridge bundle: the pattern descriptor, the request router, the core functions and event
// dispatch. (Object.prototype stays unfrozen: this application never asks for the freeze.)
(function () {
  var internals = window[__RENDER_INTERNALS__];

  function define(object, name, value) {
    Object.defineProperty(object, name, { value: value });
  }

  function deepFreeze(object) {
    Object.getOwnPropertyNames(object).forEach(function (name) {
      var value = object[name];
      if (value !== null && typeof value === 'object') deepFreeze(value);
    });
    return Object.freeze(object);
  }

  // The pattern descriptor, and the router that the pattern chooses. The application has one
  // pattern, which hands every request straight to the sender.
  define(internals, __RENDER_PATTERN_MEMBER__, deepFreeze({ pattern: __RENDER_PATTERN__ }));
  var pattern = internals[__RENDER_PATTERN_MEMBER__].pattern;
  define(
    internals,
    'ipc',
    Object.freeze(function (request) {
      if (pattern === __RENDER_PATTERN__) internals.postMessage(request);
    }),
  );

  function convertFileSrc(filePath, protocol) {
    if (protocol === undefined) protocol = 'asset';
    return protocol + '://localhost/' + encodeURIComponent(filePath);
  }

  // Callback ids are random unsigned 32-bit numbers, drawn again while the number belongs to a
  // live callback. Two requests with one id would be answered as one: with thousands in flight
  // (each holds two ids) that happens now and then, and one of the two would never settle.
  var callbacks = new Map();

  function transformCallback(callback, once) {
    var id;
    do {
      id = window.crypto.getRandomValues(new Uint32Array(1))[0];
    } while (callbacks.has(id));
    callbacks.set(id, function (data) {
      if (once) callbacks.delete(id);
      return callback ? callback(data) : undefined;
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, data) {
    var callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(
        'No callback with id ' + id + '. This may happen when the page was reloaded while the ' +
          'shell was still working on an asynchronous request.',
      );
    }
  }

  function invoke(cmd, payload, options) {
    if (payload === undefined) payload = {};
    return new Promise(function (resolve, reject) {
      var callback = transformCallback(function (data) {
        resolve(data);
        unregisterCallback(error);
      }, true);
      var error = transformCallback(function (data) {
        reject(data);
        unregisterCallback(callback);
      }, true);
      internals.ipc({ cmd: cmd, callback: callback, error: error, payload: payload, options: options });
    });
  }

  define(internals, 'convertFileSrc', convertFileSrc);
  define(internals, 'transformCallback', transformCallback);
  define(internals, 'unregisterCallback', unregisterCallback);
  define(internals, 'runCallback', runCallback);
  define(internals, 'callbacks', callbacks);
  define(internals, 'invoke', invoke);

  // Event dispatch: runs the handler of each listed listener of the event, with the event
  // object carrying the listener's id.
  define(window, __RENDER_LISTENERS_FUNCTION__, function (eventData, ids) {
    var all = window[__RENDER_LISTENERS_OBJECT__];
    var listeners = all ? all[eventData.event] : undefined;
    if (!listeners) return;
    ids.forEach(function (id) {
      var listener = listeners[id];
      if (!listener) return;
      eventData.id = id;
      internals.runCallback(listener.handlerId, eventData);
    });
  });
})();
