// Fuzz target: the input is a dictionary buffer as a dataserver's open
// reply. Whatever passes the open-time check must hold what the cache
// relies on: every record is found again by key and by (owner, name), and
// every column of every table and view reads within the buffer.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/dictionary/dictionary_area.h"

namespace {

using namespace brenvox;

void require(bool condition) {
  if (!condition) std::abort();
}

void walk_columns(wire::RecordView r) {
  for (std::size_t i = 0; i < r.column_total(); ++i) {
    const wire::ColumnView c = r.column(i);
    require(static_cast<bool>(c));
    (void)c.name();
    for (std::size_t k = 0; k < c.component_count(); ++k) (void)c.component(k).name();
    if (r.kind() == wire::OK_TABLE) require(static_cast<bool>(r.column_by_name(i)));
  }
  for (std::size_t i = 0; i < r.table_key_count(); ++i) require(r.table_key(i).kind() == wire::OK_KEY);
  for (std::size_t i = 0; i < r.table_index_count(); ++i) require(r.table_index(i).kind() == wire::OK_INDEX);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wire::OpenedDictionary opened;
  if (wire::open_dictionary_buffer(std::span(data, size), wire::host_order(), &opened) != 0) return 0;
  dictionary::DictionaryArea area(std::move(opened));
  require(area.by_name().size() == area.by_key().size());
  for (std::uint32_t at : area.by_key()) {
    const wire::RecordView r = area.record(at);
    require(area.find_object(r.kind(), r.id()).offset() == at);
    require(area.find_by_owner_name(r.owner(), r.name()).offset() == at);
    walk_columns(r);
  }
  return 0;
}
