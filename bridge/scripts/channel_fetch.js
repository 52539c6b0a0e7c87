(function () {
  var internals = window[__RENDER_INTERNALS__];
  var headers = {};
  headers[__RENDER_CHANNEL_DATA_ID_HEADER__] = __RENDER_DATA_ID__;
  internals
    .invoke(__RENDER_CHANNEL_FETCH_COMMAND__, null, { headers: headers })
    .then(function (response) {
      internals.runCallback(__RENDER_CHANNEL_ID__, { message: response, index: __RENDER_INDEX__ });
    })
    .catch(function (error) {
      console.error(error);
    });
})();
