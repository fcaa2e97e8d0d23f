// What the server answers about an open document: its diagnostics, hovers, definitions,
// references, symbols and fixes, as the protocol's JSON.
#pragma once

#include <cstdint>
#include <string>

#include "lsp/analysis.h"
#include "lsp/protocol.h"
#include "lsp/text.h"

namespace vornls {

struct Document {
  std::string uri;
  Text text;
  std::int64_t version = 0;
  Analysis analysis;
};

// The most diagnostics published for one document; one more says how many were left out.
inline constexpr std::size_t kMostDiagnostics = 1000;

// Checks the document's text anew, with the findings options enables.
void Refresh(Document& document, const vorncheck::Options& options);

// The parameters of textDocument/publishDiagnostics for the document; with -Werror in options,
// warnings are errors.
Json DiagnosticsOf(const Document& document, const vorncheck::Options& options, Encoding encoding);
// A Hover, or null where there is nothing to say.
Json HoverAt(const Document& document, Position position, Encoding encoding);
// The Locations of the declarations of the variable or the label lines of the label at position.
Json DefinitionAt(const Document& document, Position position, Encoding encoding);
// The Locations of every occurrence of the name at position, its declarations or label lines
// only when asked for.
Json ReferencesAt(const Document& document, Position position, bool with_declarations,
                  Encoding encoding);
// The DocumentSymbols: the declarations and the labels.
Json SymbolsOf(const Document& document, Encoding encoding);
// The CodeActions of the findings with a fix-it on the lines of range.
Json CodeActionsIn(const Document& document, const Range& range, const vorncheck::Options& options,
                   Encoding encoding);

}  // namespace vornls
