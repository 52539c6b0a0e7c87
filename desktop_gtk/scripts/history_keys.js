// Alt+Left and Alt+Right go back and forward in the window's history once the page has had them
// and left them alone (no preventDefault). WebKitGTK takes arrow keys for scrolling even with Alt
// held, so these never come back to the window as keys the page left alone; this listener looks
// at each press after the page's own. It runs in a script world of the shell's own: pages cannot
// see it, call it or remove it.
(() => {
  addEventListener('keydown', (event) => {
    // Only the user's own presses: a page that dispatches a key event of its own moves nothing.
    if (!event.isTrusted) return;
    if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    const step = event.key === 'ArrowLeft' ? -1 : event.key === 'ArrowRight' ? 1 : 0;
    if (step === 0) return;
    // Added during the press, this one comes last among the window's listeners, after every
    // listener the page added before it.
    addEventListener('keydown', (late) => {
      if (late !== event || late.defaultPrevented) return;
      late.preventDefault();
      history.go(step);
    }, { once: true });
  }, true);
})();
