# cmake -DURL=<text> -P check_panel_url.cmake: fails as configuring does for a bad panel URL.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/Product.cmake")
vantorel_check_absolute_url("${URL}" VANTOREL_PANEL_URL)
