#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

// Answers are read with a nesting limit, so that no routine that walks a document (reading,
// masking, re-indenting) goes deeper than it; a deeper text is not valid JSON.
inline constexpr std::size_t kProfundidadeMaximaJson = 64;

using TDocumentoJson = nlohmann::ordered_json;  // keeps the key order, so a repeated key ends as the last one

// Index just past the JSON string that opens at `inicio` (the text's end when it is not closed).
std::size_t FimDaStringJson(std::string_view texto, std::size_t inicio);

// The document of a JSON text; a discarded value when the text is not JSON or nests deeper than
// the limit. A number beyond the range of a double is kept as its text (a string), so that only
// the field that receives it fails to convert instead of the whole answer.
TDocumentoJson LeDocumentoJson(std::string_view texto);
