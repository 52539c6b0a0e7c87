window[__RENDER_INTERNALS__].runCallback(__RENDER_CHANNEL_ID__, {
  message: __RENDER_MESSAGE__,
  index: __RENDER_INDEX__,
});
