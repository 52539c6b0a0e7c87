// The shell marker, and the internals object that the other page scripts hang their members
// from. A property defined with a value and nothing else is read-only, not enumerable and not
// configurable: a page can neither replace nor hide what the shell gives it.
Object.defineProperty(window, __RENDER_SHELL_MARKER__, { value: true });
if (!(__RENDER_INTERNALS__ in window)) {
  Object.defineProperty(window, __RENDER_INTERNALS__, { value: { plugins: {} } });
}
