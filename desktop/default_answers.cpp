#include "desktop/default_answers.hpp"

#include <optional>
#include <string>
#include <utility>

namespace vantorel::desktop {
namespace {

// Calling an empty std::function throws std::bad_function_call, which is what the test guards
// against. A hook that is already set stays as it is and the default is dropped.
template <class Function, class Default>
void fill(Function& hook, Default&& answer) {
  if (!hook)
    hook = std::forward<Default>(answer);
}

}  // namespace

WebviewHooks with_default_answers(WebviewHooks hooks) {
  fill(hooks.on_posted_message, [](const PostedMessage&) {});
  fill(hooks.on_document, [](const std::string&, DocumentId) {});
  fill(hooks.on_navigation, [](const std::string&) { return NavigationDecision::Allow; });
  fill(hooks.on_page_load, [](PageLoadEvent, const std::string&) {});
  fill(hooks.on_web_process_terminated, [] {});
  fill(hooks.on_load_failed,
       [](const LoadFailure&) -> std::optional<FailurePage> { return std::nullopt; });
  // Only LeavePage is confirmed; refusing it would keep the page where it is with nobody there to
  // answer.
  fill(hooks.on_script_dialog, [](const ScriptDialog& dialog) {
    ScriptDialogAnswer answer;
    answer.confirmed = dialog.kind == ScriptDialogKind::LeavePage;
    return answer;
  });
  fill(hooks.on_new_window, [](const std::string&) {});
  fill(hooks.on_download, [](const std::string&) { return DownloadDecision::Cancel; });
  fill(hooks.on_permission_request, [](const PermissionRequest&) { return PermissionAnswer{}; });
  fill(hooks.on_side_button, [](const SideButtonEvent&) {});
  return hooks;
}

LoopHandlers with_default_handlers(LoopHandlers handlers, std::function<void()> terminate) {
  fill(handlers.on_ready, [] {});
  fill(handlers.on_close_requested, [](WindowId) { return true; });
  fill(handlers.on_destroyed, [](WindowId) {});
  fill(handlers.on_drag, [](WindowId, const DragEvent&) {});
  // This default is the caller's own function, moved in only when on_terminate is empty; an empty
  // `terminate` would leave it empty.
  fill(handlers.on_terminate, std::move(terminate));
  fill(handlers.on_network_available, [] {});
  fill(handlers.on_reopen, [](bool) {});
  fill(handlers.on_menu_item, [](const std::string&) {});
  return handlers;
}

}  // namespace vantorel::desktop
