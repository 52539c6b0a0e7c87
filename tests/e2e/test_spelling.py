"""Spell checking in the panel's fields, in the language of the user's locale: a misspelt word
typed into a text area is underlined, a right click on it offers the right word at the top of the
context menu, and choosing it corrects the field."""

import subprocess

from conftest import HTTP_SHELL, report_page
from screen_reader import accessible
import x11

PAGE = report_page("spell", """
const area = document.getElementById('area');
area.addEventListener('input', () => { r.value = area.value; send(); });
area.focus();
send();
""", body="""
<textarea id="area" spellcheck="true"
  style="position:fixed; left:20px; top:20px; width:600px; height:120px;
         font: 28px sans-serif; background: white; color: black; border: 1px solid #888">
</textarea>""")

# The text area's inside, in the page: where the typed words are drawn.
AREA = (24, 24, 590, 60)


def red_pixels(shell, window):
    """How many pixels of the text area's first line are the red of a spelling underline."""
    box = x11.geometry(shell.env, window)
    shot = x11.Screenshot.take(shell.env)
    x0, y0, w, h = AREA

    def red(pixel):
        return pixel[0] > 180 and pixel[1] < 110 and pixel[2] < 110

    return sum(1 for x in range(box.x + x0, box.x + x0 + w)
               for y in range(box.y + y0, box.y + y0 + h) if red(shot.pixel(x, y)))


def menu_items(shell):
    """The items of the context menu on show, as a screen reader finds them."""
    items = []
    for window in accessible(shell, menus=True):
        items += [o for o in window["objects"]
                  if o["role"] == "menu item" and "showing" in o["states"]]
    return items


def test_a_misspelt_word_is_underlined_and_the_context_menu_corrects_it(launch, panel):
    panel.serve("/login", PAGE)
    shell = launch(HTTP_SHELL, NO_AT_BRIDGE="0", LANG="en_US.UTF-8")
    window = shell.window()
    panel.wait_for(lambda server: "spell" in server.reports, 30)

    # Correct words get no underline.
    subprocess.run(["xdotool", "type", "--delay", "40", "The ships wait "], env=shell.env,
                   check=True, timeout=30)
    panel.wait_for(lambda server: server.reports["spell"].get("value") == "The ships wait ", 20)
    assert red_pixels(shell, window) == 0

    subprocess.run(["xdotool", "type", "--delay", "40", "recieve "], env=shell.env, check=True,
                   timeout=30)
    panel.wait_for(lambda server: server.reports["spell"].get("value") == "The ships wait recieve ",
                   20)
    assert x11.wait_until(lambda: red_pixels(shell, window) > 10, timeout=20), (
        "the misspelt word is not underlined")

    # A right click on the word ("recieve" starts after "The ships wait ", about 210 points in).
    x11.click_in(shell.env, window, 260, 40, button=3)
    items = x11.wait_until(lambda: menu_items(shell), timeout=30)
    assert items and items[0]["name"] == "receive", [item["name"] for item in items]
    x, y, width, height = items[0]["extents"]
    x11.click(shell.env, x + width // 2, y + height // 2)
    panel.wait_for(lambda server: server.reports["spell"].get("value") == "The ships wait receive ",
                   20)
    assert x11.wait_until(lambda: red_pixels(shell, window) == 0, timeout=20)
