#pragma once
// How the folder walks judge an entry by its name: which names are notes,
// which are left out, and the lower-cased form by which siblings are sorted.
#include <string>
#include <string_view>

namespace tavro::workspace {

// The name lower-cased with the full Unicode lower-case mapping (a mapping
// may change the length: U+0130 becomes "i" and a combining dot). The name
// must be valid UTF-8.
std::string lower_case(std::string_view name);

// True when the lower-cased name ends with ".md", ".markdown" or ".mdown":
// README.MD and "a.mar\u212Adown" (Kelvin sign) are notes, "notes.txt" and
// "md" are not. The name must be valid UTF-8.
bool is_markdown_name(std::string_view name);

// The same test for a name already lower-cased.
bool has_markdown_ending(std::string_view lowered);

// A name that is not empty and begins with '.': hidden from the tree, the
// count and the change events.
bool is_hidden_name(std::string_view name);

// A name the tree leaves out below its root: a hidden name, or exactly
// "node_modules" (case-sensitive; "Node_Modules" is listed).
bool is_skipped_name(std::string_view name);

}  // namespace tavro::workspace
