#pragma once

namespace arena {

// A program player that ends a program after its time is up leaves Qt to
// reap it, and Qt then warns on standard error for every such turn. The
// verdict says it all already, so the arena drops that one warning and
// passes every other message of Qt on as before.
void dropProcessWarnings();

}  // namespace arena
