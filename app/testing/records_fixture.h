// The record-form engine's tests on the recording double of the client
// API: the headless program, connected, its log cleared, and the texts the
// engine ran.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/headless_program.h"
#include "controls/querycontrol/testing/recording_client_api.h"

namespace tavrel::records::testing {

using brenvox::MsgAnswer;
using brenvox::controls::FormValue;
using brenvox::corvinde::testing::ScriptedItem;
using brenvox::fendrix::InputField;
using Texts = std::vector<std::string>;

// The recording double, made before the program that uses it.
struct RecordingApi {
  brenvox::corvinde::testing::RecordingClientApi api;
};

// The program on the recording double, connected, its log cleared.
class RecordsTest : public ::testing::Test, protected RecordingApi, protected HeadlessProgram {
 protected:
  RecordsTest() : HeadlessProgram(api) {}
  void SetUp() override {
    control.Host = "Acqua";
    control.User = "op1";
    control.Passwd = "pw1";
    ASSERT_EQ(control.Connessione(), 0);
    forget_programs();
  }
  void TearDown() override { EXPECT_EQ(driver.boxes.pending(), 0u) << "expected message boxes not shown"; }

  static std::vector<ScriptedItem> texts(std::initializer_list<const char*> values) {
    std::vector<ScriptedItem> row;
    for (const char* v : values) row.push_back(ScriptedItem::text(v));
    return row;
  }

  // The programs the engine ran, without the query control's own reads.
  std::vector<std::string> programs() const {
    std::vector<std::string> texts;
    for (const std::string& text : api.executed)
      if (text != "print $rows();" && text != "print $cols();" && text != "printall;") texts.push_back(text);
    return texts;
  }
  void forget_programs() {
    api.calls.clear();
    api.sent.clear();
    api.executed.clear();
  }
};

}  // namespace tavrel::records::testing
