// Texts from outside (serials, models, manufacturers) made safe for the export files. Whatever
// the bytes, the result is well-formed UTF-8 that neither ends an element or attribute nor a
// JSON string: broken UTF-8 sequences become U+FFFD.
#pragma once

#include <string>

// For XML element content and attribute values. XML 1.0 has no way at all to carry most control
// characters, so those become U+FFFD too; tab, line feed and carriage return become references.
std::string XmlEscaped(const std::string& text);

// For the inside of a JSON string (without the quotes).
std::string JsonEscaped(const std::string& text);
