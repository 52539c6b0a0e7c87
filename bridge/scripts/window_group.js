// The window group's drag regions: a press of the main button in a region moves the window, a
// double click in it toggles maximisation.
var operatingSystem = __RENDER_OPERATING_SYSTEM__;
var dragRegionAttribute = __RENDER_DRAG_REGION_ATTRIBUTE__;
var clickableTags = ['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY'];
var clickableRoles = ['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option'];

// Where the window manager carries out a move (every desktop but macOS), asking for one hands
// it the pointer: the release of a double click would never reach the page. There the second
// press of a double click asks for nothing and only remembers where it happened; its release
// at that very spot toggles maximisation, and a pointer that moved in between was dragging.
var doublePressWaitsForRelease = operatingSystem !== 'macos';
var doublePressAt = null;

function isClickable(element) {
  if (clickableTags.indexOf(element.tagName) !== -1) return true;
  var editable = element.getAttribute('contenteditable');
  if (editable !== null && editable !== 'false') return true;
  var tabindex = element.getAttribute('tabindex');
  if (tabindex !== null && tabindex !== '-1') return true;
  return clickableRoles.indexOf(element.getAttribute('role')) !== -1;
}

// Walks the event's path from the target upwards: the nearest element that decides, decides.
function inDragRegion(event) {
  var path = event.composedPath();
  for (var i = 0; i < path.length; i++) {
    var element = path[i];
    if (!(element instanceof HTMLElement)) continue;
    var value = element.getAttribute(dragRegionAttribute);
    if (value === null) {
      if (isClickable(element)) return false;
    } else if (value === 'false') {
      return false;
    } else if (value === 'deep') {
      return true;
    } else if (value === '' || value === 'true') {
      // Without "deep" the attribute covers the element itself, not what it holds.
      return element === path[0];
    }
  }
  return false;
}

function invoke(command) {
  return window[__RENDER_INTERNALS__].invoke(command);
}

window.addEventListener('mousedown', function (event) {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
  if (!inDragRegion(event)) return;
  if (event.detail === 2 && doublePressWaitsForRelease) {
    doublePressAt = { x: event.clientX, y: event.clientY };
    return;
  }
  event.preventDefault();
  event.stopImmediatePropagation();
  invoke('plugin:window|start_dragging');
});

window.addEventListener('mouseup', function (event) {
  if (event.button !== 0 || event.detail !== 2 || doublePressAt === null) return;
  if (event.clientX !== doublePressAt.x || event.clientY !== doublePressAt.y) return;
  if (inDragRegion(event)) invoke('plugin:window|internal_toggle_maximize');
});
