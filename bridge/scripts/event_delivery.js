(function () {
  var dispatch = window[__RENDER_LISTENERS_FUNCTION__];
  if (dispatch) dispatch({ event: __RENDER_EVENT__, payload: __RENDER_PAYLOAD__ }, __RENDER_LISTENER_IDS__);
})();
