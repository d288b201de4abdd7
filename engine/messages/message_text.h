// Message texts of error codes, as the client API reports them.
#pragma once

#include <cstddef>

#include "engine/messages/error_record.h"

namespace brenvox {

// The message of code (from the environment store, else the system's text
// for that number) followed by " (" the second code's text ")" when there is
// a second code. "%s" places are kept. Returns the text's length.
std::size_t error_message_text(int code, int code2, char* buf, std::size_t size);

// As error_message_text, with each "%s" shown as "??" and a "%" that ends
// the text removed.
std::size_t api_message_text(int code, int code2, char* buf, std::size_t size);

// The full message of a recorded error with its argument texts in the "%s"
// places; "?1" and "?2" stand in for them when they do not fit buf.
void get_error_text(const ErrorRecord& rec, char* buf, std::size_t size);

// Names a database object from its non-empty parts: database!owner.object.
void format_object_name(const char* database, const char* owner, const char* object, char* buf,
                        std::size_t size);

}  // namespace brenvox
