// A save store on a temporary file for each test, with the game's records back at their
// process-start values, and a way to "relaunch": flush, reopen the file, forget the records.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "platform/store/PrefStore.h"
#include "save/DateTime.h"
#include "save/SaveHelper.h"
#include "save/StringEncryptor.h"
#include "support/Support.h"

class SaveStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.Open(File()));
    SaveHelper::SetStore(&store_);
  }
  void TearDown() override {
    SaveHelper::SetStore(nullptr);
    DateTime::SetNowForTesting(std::nullopt);
  }

  std::string File() const { return dir_.File("prefs.db"); }
  engine::PrefStore& Store() { return store_; }

  // Closes the store without flushing, as a killed app would, and opens the file again.
  void ReopenWithoutFlush() {
    store_.Close();
    ASSERT_TRUE(store_.Open(File()));
  }
  void Reopen() {
    ASSERT_TRUE(SaveHelper::WriteToDisc());
    ReopenWithoutFlush();
  }

  // The two raw entries of an item.
  std::string PrimaryValue(std::string_view key) { return store_.GetString(SaveHelper::PrimaryKey(key)); }
  std::string ControlValue(std::string_view key) { return store_.GetString(SaveHelper::ControlKey(key)); }
  // The text an item holds before scrambling.
  std::string PlainText(std::string_view key) { return StringEncryptor::DecryptStr(PrimaryValue(key)); }

 private:
  testing_support::TempDir dir_;
  engine::PrefStore store_;
};
