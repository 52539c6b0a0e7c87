// The path group: the separators of paths on this desktop.
Object.defineProperty(window[__RENDER_INTERNALS__].plugins, 'path', {
  value: { sep: '/', delimiter: ':' },
});
