// The request sender: hands a command request { cmd, callback, error, payload, options } to the
// shell. Every request first goes over the ipc scheme; once that has failed in this page, all
// later ones go over the post (window.ipc) instead.
(function () {
  var internals = window[__RENDER_INTERNALS__];
  var invokeKey = __RENDER_INVOKE_KEY__;
  var serializeHook = __RENDER_SERIALIZE_HOOK__;
  var customProtocolFailed = false;

  // Bytes and arrays travel as they are; anything else as JSON, in which maps become objects,
  // byte arrays and buffers arrays of numbers, and an object with the serialisation hook
  // whatever the hook returns.
  function serialize(payload) {
    if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload) || Array.isArray(payload)) {
      return { contentType: 'application/octet-stream', data: payload };
    }
    var data = JSON.stringify(payload, function (key, value) {
      // Most values are numbers, strings and the like, which stay as they are: they are let
      // through first, so a payload of many of them (bytes as numbers) costs little to send.
      if (value === null || typeof value !== 'object') return value;
      if (value instanceof Map) return Object.fromEntries(value.entries());
      if (value instanceof Uint8Array) return Array.from(value);
      if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
      if (serializeHook in value) {
        return value[serializeHook]();
      }
      return value;
    });
    return { contentType: 'application/json', data: data };
  }

  // The answer's body, read as its content type says (only the part before the first comma).
  function readBody(response) {
    var type = (response.headers.get('content-type') || '').split(',')[0];
    if (type === 'application/json') return response.json();
    if (type === 'text/plain') return response.text();
    return response.arrayBuffer();
  }

  function sendOverScheme(request) {
    var body = serialize(request.payload);
    var headers = new Headers((request.options && request.options.headers) || {});
    headers.set('Content-Type', body.contentType);
    headers.set(__RENDER_CALLBACK_HEADER__, String(request.callback));
    headers.set(__RENDER_ERROR_HEADER__, String(request.error));
    headers.set(__RENDER_INVOKE_KEY_HEADER__, invokeKey);
    var url = internals.convertFileSrc(request.cmd, __RENDER_IPC_SCHEME__);
    fetch(url, { method: 'POST', body: body.data, headers: headers })
      .then(function (response) {
        var ok = response.headers.get(__RENDER_RESPONSE_STATUS_HEADER__) === 'ok';
        return readBody(response).then(function (data) {
          return { id: ok ? request.callback : request.error, data: data };
        });
      })
      // The callback runs outside the failure handler: an exception of the page's own callback
      // is no reason to give up the scheme.
      .then(
        function (answer) {
          internals.runCallback(answer.id, answer.data);
        },
        function (error) {
          console.warn(
            'The ipc custom protocol failed; the post is used instead from now on.',
            error,
          );
          customProtocolFailed = true;
          sendOverPost(request);
        },
      );
  }

  // The answer comes back as a script that the shell runs in the page and that calls
  // runCallback.
  function sendOverPost(request) {
    var message = {
      cmd: request.cmd,
      callback: request.callback,
      error: request.error,
      options: Object.assign({}, request.options, {
        customProtocolIpcBlocked: customProtocolFailed,
      }),
      payload: request.payload,
    };
    message[__RENDER_INVOKE_KEY_MEMBER__] = invokeKey;
    window.ipc.postMessage(serialize(message).data);
  }

  Object.defineProperty(internals, 'postMessage', {
    value: function (request) {
      if (customProtocolFailed) {
        sendOverPost(request);
      } else {
        sendOverScheme(request);
      }
    },
  });
})();
