/*
 * Keeps one record for the local store, one for the global store and one for each store a program
 * opens by name, and runs their reads and writes through the same pair of steps. enter locks the
 * file and loads its image, the item is read or changed in that image, and leave flushes a
 * modified image and parks the file. While the local store is held both steps do nothing, so the
 * image and the lock last until the outermost release. Failures pass through failed_at, which
 * remembers the store's name for the built-in error texts.
 */
#include "engine/envstore/env_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/base/wellknown_items.h"
#include "engine/envstore/env_texts.h"
#include "engine/envstore/store_file.h"
#include "engine/envstore/store_image.h"
#include "engine/memory/settings.h"

namespace brenvox {

using envstore::StoreFile;
using envstore::StoreImage;
using envstore::StoreLocation;

// Lives in memory from the caller's alloc function, which the image is given as well, so it must
// be freed through free_record and not with delete.
struct EnvironmentRecord {
  EnvironmentRecord(EnvAllocFn a, EnvReleaseFn r) : alloc(a), release(r), image(a, r) {}

  EnvAllocFn alloc;
  EnvReleaseFn release;
  StoreLocation where;
  bool held = false;
  int hold_depth = 0;  // holds nest: the outermost release leaves the file
  // Opened at the first access and kept until the store is closed; locked
  // only during an access or a hold (see StoreFile::park).
  StoreFile file;
  StoreImage image;
};

namespace {

constexpr const char* kGlobalStoreName = "global.env";
constexpr const char* kLocalStoreName = "client.env";
// Room for the longest 64-bit number, 20 characters with its sign, and the terminator.
constexpr std::size_t kNumberBuffer = 22;

EnvironmentRecord* new_record(EnvAllocFn alloc, EnvReleaseFn release) {
  void* block = alloc(sizeof(EnvironmentRecord));
  return block ? new (block) EnvironmentRecord(alloc, release) : nullptr;
}

void free_record(EnvironmentRecord* rec) {
  // Copied out first, because the record that holds the pointer is destroyed before its memory is
  // released.
  EnvReleaseFn release = rec->release;
  rec->~EnvironmentRecord();
  release(rec);
}

// The locator of well-known files reads the folders it searches from the
// local store.
int read_folder_item(int item, char* buf, std::size_t size) {
  return env_get_text(static_cast<std::int16_t>(item), buf, size) == 0 ? 0 : 1;
}

// The fallback text has no "%s", so the empty file name is unused and the text is merely cut to
// size.
void fallback(char* buf, std::size_t size) { env_format_text(kEnvFallbackText, "", buf, size); }

// The file name of the store whose access failed last: the texts of the
// store's own codes name it, whichever store it was.
std::string& failed_store_name() {
  static std::string name;
  return name;
}

// Zero and positive codes, such as 12105 for a created store, are no failures and pass through
// without touching the remembered name. A record that has no location yet is named by the
// requested name, or by the local store's name when there is none.
ErrorWord failed_at(const EnvironmentRecord* rec, const char* requested, ErrorWord err) {
  if (error_code_of(err) >= 0) return err;
  if (!rec->where.name.empty()) failed_store_name() = rec->where.name;
  else failed_store_name() = requested != nullptr ? requested : kLocalStoreName;
  return err;
}

// On success an existing file stays parked in rec->file for the first access. A new file is
// written with a fresh image and closed, so the first access opens it again; its result is the
// positive kStoreCreated, which callers must not take for a failure.
ErrorWord find_or_create_store_file(EnvironmentRecord* rec, const char* name, int create_mode) {
  rec->held = false;
  rec->image.modified = false;
  rec->image.read_only = false;
  bool found = false;
  if (ErrorWord err = envstore::locate_store(name, &rec->where, &found, &rec->file)) return err;
  if (found) {
    rec->image.read_only = rec->where.read_only;
    return 0;
  }
  if (create_mode == kEnvOpenOnly) return make_error_word(err::kStoreCannotOpen, 2);
  if (ErrorWord err = envstore::create_store(name, create_mode, &rec->where, &rec->file))
    return err;
  ErrorWord err = rec->image.start_new();
  if (!err) err = rec->image.flush(rec->file);
  rec->file.close();
  return err ? err : make_error_word(err::kStoreCreated, 0);
}

// Opens or creates the store file so that the record knows where it lives;
// the file itself is closed again.
ErrorWord open_store_file(EnvironmentRecord* rec, const char* name, int create_mode) {
  return failed_at(rec, name, find_or_create_store_file(rec, name, create_mode));
}

// A held store is already locked and loaded; loading again here would replace changes that have
// not been flushed yet.
ErrorWord enter(EnvironmentRecord* rec) {
  if (!rec) return make_error_word(err::kStoreNotOpen, 0);
  if (rec->held) return 0;
  if (ErrorWord err = rec->file.resume(rec->where)) return failed_at(rec, nullptr, err);
  if (ErrorWord err = rec->image.load(rec->file)) {
    // Without this the lock would outlive the failed access and keep other processes waiting.
    rec->file.park();
    return failed_at(rec, nullptr, err);
  }
  return 0;
}

// A held store keeps its changes for the one flush at release.
ErrorWord leave(EnvironmentRecord* rec) {
  if (rec->held) return 0;
  ErrorWord err = rec->image.modified ? rec->image.flush(rec->file) : 0;
  rec->file.park();
  return failed_at(rec, nullptr, err);
}

// Once enter has succeeded, leave must run even if the read failed, since it gives up the lock.
// The read's error takes precedence over the one from leaving, and after either buf holds the
// fallback text.
ErrorWord record_get_text(EnvironmentRecord* rec, std::int16_t item, char* buf, std::size_t size) {
  ErrorWord err = enter(rec);
  if (!err) {
    err = rec->image.read_item(rec->file, item, buf, size);
    ErrorWord left = leave(rec);
    if (!err) err = left;
  }
  if (err) fallback(buf, size);
  return err;
}

// During a hold, success means only that the image was changed; a failure to write the file shows
// up at the release.
ErrorWord record_put_text(EnvironmentRecord* rec, std::int16_t item, const char* text) {
  ErrorWord err = enter(rec);
  if (err) return err;
  err = rec->image.put_text(rec->file, item, text);
  ErrorWord left = leave(rec);
  return err ? err : left;
}

// Only a lower-case "0x" selects hexadecimal: "0x1F" gives 31, "010" gives 10, and text without
// leading digits gives 0 rather than the caller's default.
long parse_number(const char* text) {
  if (text[0] == '0' && text[1] == 'x') return static_cast<long>(std::strtoul(text + 2, nullptr, 16));
  return std::strtol(text, nullptr, 10);
}

ErrorWord release_hold(EnvironmentRecord* rec) {
  if (!rec || !rec->held) return 0;
  // Cleared before leave, which would otherwise take the store for held and neither flush nor
  // unlock it.
  rec->held = false;
  return leave(rec);
}

// Takes the pointer by reference to empty the slot, so a second close does nothing. Releasing the
// hold first writes out changes that are still only in the image.
void close_record(EnvironmentRecord*& rec) {
  if (!rec) return;
  release_hold(rec);
  free_record(rec);
  rec = nullptr;
}

}  // namespace

EnvStores& env_stores() {
  static EnvStores stores;
  return stores;
}

void env_stores_reset() {
  failed_store_name().clear();
  // env_close rather than close_record, so that the two registered readers are removed too.
  env_close();
  close_record(env_stores().global);
}

namespace {

// Opens the store file into the local or the global slot, which stays empty
// when the open fails.
ErrorWord open_into(EnvironmentRecord*& slot, const char* name, int create_mode, EnvAllocFn alloc,
                    EnvReleaseFn release) {
  if (slot) return make_error_word(err::kStoreAlreadyOpen, 0);
  EnvironmentRecord* rec = new_record(alloc, release);
  if (!rec) return make_error_word(err::kStoreNoMemory, 0);
  ErrorWord result = open_store_file(rec, name, create_mode);
  if (error_code_of(result) < 0) {
    free_record(rec);
    return result;
  }
  // Filled only after success, so a non-null slot means a store whose file was found or created.
  slot = rec;
  return result;
}

const char* record_name(const EnvironmentRecord* rec) { return rec ? rec->where.name.c_str() : ""; }

// The item's number as the reader finds its text, or def.
long read_number(ErrorWord (*get_text)(std::int16_t, char*, std::size_t), std::int16_t item, long def) {
  char text[kNumberBuffer];
  return get_text(item, text, sizeof text) ? def : parse_number(text);
}

}  // namespace

ErrorWord env_open(const char* name, int create_mode, EnvAllocFn alloc, EnvReleaseFn release) {
  EnvironmentRecord*& local = env_stores().local;
  // Remembered because a refused second open also leaves local non-null; the readers are installed
  // only by the call that filled the slot.
  const bool was_open = local != nullptr;
  ErrorWord result = open_into(local, name, create_mode, alloc, release);
  if (was_open || !local) return result;
  set_wellknown_item_reader(read_folder_item);
  set_memory_settings_reader(env_get_number);
  return result;
}

// The readers are removed before the record is freed, so that settings lookups no longer lead into
// the store being closed.
void env_close() {
  set_wellknown_item_reader(nullptr);
  set_memory_settings_reader(nullptr);
  close_record(env_stores().local);
}

const char* env_name() { return record_name(env_stores().local); }

ErrorWord env_get_text(std::int16_t item, char* buf, std::size_t size) {
  // Answered before the store is looked at, so these texts are available with no store open. The
  // name put into them is that of the last failed store, else the open local store's, else
  // "<Unknown>".
  if (const char* text = env_builtin_text(item)) {
    EnvironmentRecord* rec = env_stores().local;
    const char* store = !failed_store_name().empty() ? failed_store_name().c_str()
                        : rec                        ? rec->where.name.c_str()
                                                     : "<Unknown>";
    env_format_text(text, store, buf, size);
    return 0;
  }
  return record_get_text(env_stores().local, item, buf, size);
}

long env_get_number(std::int16_t item, long def) { return read_number(env_get_text, item, def); }

ErrorWord env_put_text(std::int16_t item, const char* text) {
  return record_put_text(env_stores().local, item, text);
}

ErrorWord env_put_number(std::int16_t item, long number) {
  char text[kNumberBuffer];
  std::snprintf(text, sizeof text, "%ld", number);
  return env_put_text(item, text);
}

// A nested hold only counts. The first one leaves the file locked after enter, and sets held last
// because enter returns early for a held store.
ErrorWord env_hold() {
  EnvironmentRecord* rec = env_stores().local;
  if (rec && rec->held) {
    ++rec->hold_depth;
    return 0;
  }
  if (ErrorWord err = enter(rec)) return err;
  rec->held = true;
  rec->hold_depth = 1;
  return 0;
}

ErrorWord env_release() {
  EnvironmentRecord* rec = env_stores().local;
  // At depth 2 this only counts down to 1 and keeps the lock; at depth 1 it reaches 0 and falls
  // through to the real release. Without a hold the call returns 0.
  if (rec && rec->held && --rec->hold_depth > 0) return 0;
  return release_hold(rec);
}

// Releases all nested holds at once, flushing changes, and returns their depth; 0 means there was
// nothing to pause.
int env_pause_hold() {
  EnvironmentRecord* rec = env_stores().local;
  if (!rec || !rec->held) return 0;
  const int depth = rec->hold_depth;
  release_hold(rec);
  return depth;
}

// Taking the hold again reloads the image, picking up what other processes wrote meanwhile. The
// saved depth then replaces the 1 set by env_hold, so the outer releases still balance. If the
// hold fails, those releases find nothing held and return 0.
void env_resume_hold(int depth) {
  if (depth == 0 || env_hold() != 0) return;
  env_stores().local->hold_depth = depth;
}

ErrorWord genv_open(bool create, EnvAllocFn alloc, EnvReleaseFn release) {
  return open_into(env_stores().global, kGlobalStoreName, create ? kEnvCreateSystem : kEnvOpenOnly, alloc,
                   release);
}

void genv_close() { close_record(env_stores().global); }

const char* genv_name() { return record_name(env_stores().global); }

ErrorWord genv_get_text(std::int16_t item, char* buf, std::size_t size) {
  return record_get_text(env_stores().global, item, buf, size);
}

long genv_get_number(std::int16_t item, long def) { return read_number(genv_get_text, item, def); }

ErrorWord genv_put_text(std::int16_t item, const char* text) {
  return record_put_text(env_stores().global, item, text);
}

// The caller owns the returned record and must hand it to env_close_store. On failure nothing is
// left to close, and the reason is in *result.
EnvironmentRecord* env_open_store(const char* name, EnvAllocFn alloc, EnvReleaseFn release,
                                  ErrorWord* result) {
  EnvironmentRecord* rec = new_record(alloc, release);
  if (!rec) {
    *result = make_error_word(err::kStoreNoMemory, 0);
    return nullptr;
  }
  *result = open_store_file(rec, name, kEnvOpenOnly);
  if (error_code_of(*result) < 0) {
    free_record(rec);
    return nullptr;
  }
  return rec;
}

// Clears only its own copy of the pointer; the caller's must not be used afterwards.
void env_close_store(EnvironmentRecord* store) { close_record(store); }

ErrorWord env_store_get_text(EnvironmentRecord* store, std::int16_t item, char* buf, std::size_t size) {
  return record_get_text(store, item, buf, size);
}

ErrorWord env_store_put_text(EnvironmentRecord* store, std::int16_t item, const char* text) {
  return record_put_text(store, item, text);
}

}  // namespace brenvox
