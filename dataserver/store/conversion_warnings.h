// The warning a conversion gave while a request ran (the fraction digits a
// text read as DECIMAL or MONEY dropped), kept for the thread that answers
// the request so that its reply tells the client, as the client's own
// conversion would have.
#pragma once

#include <string_view>

#include "engine/base/error_codes.h"

namespace dataserver::store {

// A store's conversion notes a warning; the last one noted is kept.
void note_conversion_warning(brenvox::ErrorCode code);
// The warning noted since the last call, or 0; it is cleared.
brenvox::ErrorCode take_conversion_warning();

// How a store's own SQL announces a warning: the prefix, then the DAL code.
constexpr std::string_view kConversionWarningPrefix = "DAL: conversion warning ";
// The warning a store's message announces, or 0.
brenvox::ErrorCode conversion_warning_of(std::string_view message);

}  // namespace dataserver::store
