// What the GTK desktop hands the shell's web-process module when a web process starts (the
// context's initialisation data for the module): the schemes that only the shell's own pages can
// be admitted to, each with the rules that say which pages those are. The module stops every
// other page's request to such a scheme in the page's own process. Shared by both sides; no
// toolkit or core header may be included here.
#pragma once

namespace vantorel::gtk::scheme_guard_protocol {

// One entry per guarded scheme: its word, then the rules of the bridge's origin classing (the
// base URL, empty for none, and the custom schemes).
inline constexpr const char* kGuardedSchemesFormat = "a(ssas)";

}  // namespace vantorel::gtk::scheme_guard_protocol
