// The environment store: numbered items (settings and message texts) kept in
// a small file of 64-byte records that several processes share. A store file
// is opened once and kept open until the store is closed, but it is locked
// only during one access (or while the local store is held): every access
// locks it, loads header and directory, does its work, writes back what
// changed and unlocks it again, so other processes may use the file between
// accesses as if it were closed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/envstore/store_errors.h"

namespace brenvox {

struct EnvironmentRecord;

using EnvAllocFn = void* (*)(std::size_t);
using EnvReleaseFn = void (*)(void*);

// Create modes of env_open.
constexpr int kEnvOpenOnly = 1;       // never create
constexpr int kEnvCreateLocal = 2;    // create in the current folder's setup folder
constexpr int kEnvCreateSystem = 3;   // create in the system directory's setup folder

// Items the engine reads from the local store.
constexpr std::int16_t kEnvOverflowItem = -32768;
constexpr const char* kEnvFallbackText = "Description of error code is not available";

// --- The local store, open from library attach to detach.
// 0 when an existing store was opened, 12105 when a new one was created, a
// negative low half on failure.
ErrorWord env_open(const char* name, int create_mode, EnvAllocFn alloc, EnvReleaseFn release);
void env_close();
// The store's file name, or "" when none is open.
const char* env_name();
// The store's own codes answer built-in texts without reading the file; any
// failure leaves the fallback text in buf and returns the error.
ErrorWord env_get_text(std::int16_t item, char* buf, std::size_t size);
// The item as a number ("0x" for hexadecimal), or def on any failure.
long env_get_number(std::int16_t item, long def);
ErrorWord env_put_text(std::int16_t item, const char* text);
ErrorWord env_put_number(std::int16_t item, long number);
// Keeps the local store open and locked between env_hold and env_release, so
// that many reads and writes open the file once and flush once. Holds nest:
// the file is left at the outermost release.
ErrorWord env_hold();
ErrorWord env_release();

// Holds the local store for one scope of many reads, such as a session's
// set-up; never around DAL code, which may run for long.
class EnvHoldScope {
 public:
  EnvHoldScope() : held_(env_hold() == 0) {}
  ~EnvHoldScope() {
    if (held_) env_release();
  }
  EnvHoldScope(const EnvHoldScope&) = delete;
  EnvHoldScope& operator=(const EnvHoldScope&) = delete;

 private:
  bool held_;
};

// Lets a held store go for a stretch that waits on a peer, such as a login,
// so that other processes are not kept waiting behind it; the hold, at the
// depth it had, comes back at the end of the scope.
int env_pause_hold();
void env_resume_hold(int depth);
class EnvHoldPause {
 public:
  EnvHoldPause() : depth_(env_pause_hold()) {}
  ~EnvHoldPause() { env_resume_hold(depth_); }
  EnvHoldPause(const EnvHoldPause&) = delete;
  EnvHoldPause& operator=(const EnvHoldPause&) = delete;

 private:
  int depth_;
};

// --- The global store "global.env".
ErrorWord genv_open(bool create, EnvAllocFn alloc, EnvReleaseFn release);
void genv_close();
const char* genv_name();
ErrorWord genv_get_text(std::int16_t item, char* buf, std::size_t size);
long genv_get_number(std::int16_t item, long def);
ErrorWord genv_put_text(std::int16_t item, const char* text);

// --- A store file named by a program, opened for one access; never created.
EnvironmentRecord* env_open_store(const char* name, EnvAllocFn alloc, EnvReleaseFn release,
                                  ErrorWord* result);
void env_close_store(EnvironmentRecord* store);
ErrorWord env_store_get_text(EnvironmentRecord* store, std::int16_t item, char* buf, std::size_t size);
ErrorWord env_store_put_text(EnvironmentRecord* store, std::int16_t item, const char* text);

// The process-wide store records. Tests reset them between cases.
struct EnvStores {
  EnvironmentRecord* local = nullptr;
  EnvironmentRecord* global = nullptr;
};
EnvStores& env_stores();
// Closes both stores (releasing a hold) and forgets them.
void env_stores_reset();

}  // namespace brenvox
