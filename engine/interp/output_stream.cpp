#include "engine/interp/output_stream.h"

#include <cstdlib>
#include <cstring>

#include "engine/interp/interp.h"
#include "engine/interp/interp_errors.h"
#include "engine/interp/packed_decimal.h"
#include "engine/interp/raise.h"
#include "engine/session/session.h"
#include "engine/values/litcalc.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

namespace {

constexpr std::uint32_t kBudgetShortMs = 100;
constexpr std::uint32_t kBudgetUnlimitedMs = 3600000;

// Takes the next value off a value list item; false when none is left.
bool take_next_value(OutputItem* item) {
  if (!item->list) return false;
  item->value = value_list_pop(&item->list);
  item->has_current = true;
  return true;
}

bool item_ready(OutputItem* item) {
  if (item->kind != kItemValueList) return false;
  if (!item->has_current) return take_next_value(item);
  return true;
}

void free_item(OutputItem* item) {
  value_release(item->converted);
  if (item->kind == kItemValueList) {
    if (item->value && !item->value->shared()) value_free(item->value);
    value_list_free(item->list);
  }
  std::free(item);
}

std::uint32_t wide_length(const std::uint8_t* d) {
  std::uint32_t n = 0;
  while (d[n] || d[n + 1]) n += 2;
  return n;
}

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

int output_value_list(ValueListNode* list, std::uint32_t mark) {
  if (!list) return 1;
  for (ValueListNode* n = list; n; n = n->next) {
    ValueRecord* v = n->value;
    if (!v) continue;
    if (v->shared()) {
      ValueRecord* copy = value_copy(v);
      if (!copy) {
        value_list_free(list);
        raise_error(err::kOutOfMemory);
        return 0;
      }
      n->value = copy;
      v = copy;
    }
    if (v->storage() == SC_CURSOR) {
      // A value without a cursor state is refused first. The API cursors a
      // caller could receive belong to the SQL layer, which this build
      // lacks, so an active cursor cannot be output either.
      const bool inactive = v->is_null();
      value_list_free(list);
      if (inactive) raise_error_text(err::kCursorInactive, "On_Stack");
      else raise_error(err::kCursorNotOutput);
      return 0;
    }
  }
  auto* item = static_cast<OutputItem*>(std::calloc(1, sizeof(OutputItem)));
  if (!item) {
    value_list_free(list);
    raise_error(err::kOutOfMemory);
    return 0;
  }
  item->kind = kItemValueList;
  item->mark = mark;
  item->list = list;
  output_queue_append(item);
  return 1;
}

void output_queue_append(OutputItem* item) {
  SessionRecord* s = current_session();
  item->next = nullptr;
  item->prepared = 0;
  item->converted = nullptr;
  item->data = nullptr;
  if (s->output_last) s->output_last->next = item;
  else s->output_first = item;
  s->output_last = item;
  if (s->run_flags & kRunCallerWaits) request_stop();
}

bool output_has_item() {
  SessionRecord* s = current_session();
  while (OutputItem* item = s->output_first) {
    if (item_ready(item)) return true;
    output_drop_first(s);
  }
  return false;
}

std::int16_t output_wait_item(SessionRecord* s, std::int32_t wait) {
  set_current_session(s);
  if (output_has_item()) return 0;
  if (s->state == kStateIdle) return kNoItem;
  s->run_flags |= kRunCallerWaits;
  std::uint32_t budget;
  if (wait > 0) {
    s->run_flags = (s->run_flags & ~kRunReturnOnWait) | kRunOneBudget;
    budget = static_cast<std::uint32_t>(wait) * 10;
  } else if (wait == -1) {
    s->run_flags &= ~(kRunReturnOnWait | kRunOneBudget);
    budget = kBudgetUnlimitedMs;
  } else {
    s->run_flags |= kRunReturnOnWait | kRunOneBudget;
    budget = kBudgetShortMs;
  }
  run_program(budget);
  return output_has_item() ? 0 : kNoItem;
}

OutputItem* output_format_item(SessionRecord* s) {
  OutputItem* item = s->output_first;
  if (!item) return nullptr;
  if (item->prepared) return item;
  item->flags = 0;
  ValueRecord* v = item->value;
  if (item->mark) item->flags |= kFlagMark;
  if (!item->list) item->flags |= kFlagLast;
  TypeWord type = v ? v->type : type_word_of(SC_VARCHAR, 0);
  bool null = !v || v->is_null();
  const std::uint8_t* data = v ? v->data() : nullptr;
  unsigned dal = dal_type_of_word(type);
  const OutputConversion conv = dal >= 1 && dal <= 27 ? s->conversion[dal] : OutputConversion{1, 0, nullptr};
  if (conv.mode != 1 && !item->converted) {
    SessionRecord* saved = current_session();
    set_current_session(s);
    ValueRecord* out = nullptr;
    bool failed = false;
    if (conv.mode == 8 && null) {
      out = value_new_string(SC_VARCHAR, "$NULL", 5);
      failed = !out;
    } else if (conv.mode == 8 && type_storage(type) == SC_VARCHAR) {
      // delivered as it is
    } else {
      ValueRecord* copy = v ? value_copy(v) : value_new_null(type);
      if (conv.mode == 2 || conv.mode == 8) {
        out = copy ? value_convert(conv.target, copy) : nullptr;
      } else if (conv.mode == 4) {
        if (!conv.procedure) {
          value_release(copy);
          raise_error(err::kNoOutputConversion);
        } else if (copy) {
          out = run_procedure_nested(conv.procedure, copy);
        }
      } else {
        out = copy;
      }
      failed = !out;
    }
    set_current_session(saved);
    if (failed) {
      s->api.detailed = 1;
      s->api.origin = 0;
      s->api.code = s->error.final_error;
      if (s->state == kStateIdle) {
        SessionRecord* keep = current_session();
        set_current_session(s);
        end_program();
        set_current_session(keep);
      }
      return nullptr;
    }
    if (out) {
      item->converted = out;
      type = out->type;
      null = out->is_null();
      data = out->data();
      dal = dal_type_of_word(type);
    }
  } else if (item->converted) {
    type = item->converted->type;
    null = item->converted->is_null();
    data = item->converted->data();
    dal = dal_type_of_word(type);
  }
  item->type = type;
  item->dal_type = dal;
  item->prepared = 1;
  item->piece = 0;
  item->text = 0;
  if (null) {
    item->flags |= kFlagNull;
    item->length = 0;
    item->data = nullptr;
    return item;
  }
  const unsigned sc = type_storage(type);
  switch (sc) {
    case SC_UNICODE: item->length = wide_length(data); item->data = data; break;
    case SC_VARBINARY: case SC_VARCHAR: item->length = counted_length(data); item->data = data + 2; break;
    case SC_OBJNAME: case SC_CSTRING:
      item->length = static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(data)));
      item->data = data;
      break;
    case SC_LONGBIN: case SC_LONGCHAR: item->length = be32(data + 4); item->data = data; break;
    default: item->length = type_length(type); item->data = data; break;
  }
  if (sc >= SC_OBJNAME && sc <= SC_VARCHAR) {
    item->text = 1;
    if (cp_zero_trim(s) & 2)
      while (item->length > 0 && item->data[item->length - 1] == 0) --item->length;
  }
  return item;
}

std::int16_t output_next_item(SessionRecord* s, bool skip_whole) {
  OutputItem* item = s->output_first;
  if (!item) return kNoItem;
  if (item->prepared && (item->dal_type == DAL_LONGCHAR || item->dal_type == DAL_LONGBIN)) {
    if (skip_whole || item->length == 0) item->piece = item->length;
    item->length -= item->piece <= item->length ? item->piece : item->length;
    if (item->length > 0) return 0;
  }
  value_release(item->converted);
  item->converted = nullptr;
  item->prepared = 0;
  item->data = nullptr;
  if (item->kind == kItemValueList) {
    if (item->value && !item->value->shared()) value_free(item->value);
    item->value = nullptr;
    item->has_current = false;
    if (take_next_value(item)) return 0;
  }
  output_drop_first(s);
  OutputItem* head = s->output_first;
  if (!head) return kNoItem;
  if (head->kind == kItemValueList && !head->has_current) take_next_value(head);
  return 0;
}

void output_drop_first(SessionRecord* s) {
  OutputItem* item = s->output_first;
  if (!item) return;
  s->output_first = item->next;
  if (s->output_last == item) s->output_last = nullptr;
  free_item(item);
}

void output_drop_all(SessionRecord* s) {
  while (s->output_first) output_drop_first(s);
}

std::uint32_t output_deliver(SessionRecord* s, OutputItem* item, std::int32_t size, std::uint8_t* buffer) {
  if (item->flags & kFlagNull) return 0;
  const unsigned sc = type_storage(item->type);
  if (item->text) {
    const unsigned cp5 = cp_text_options(s);
    const bool terminate = cp5 & 1, size_counts = cp5 & 2, length_counts = cp5 & 8;
    std::int64_t usable = size;
    if (terminate && size_counts) usable = std::int64_t{size} - 1;
    else if (!terminate && !size_counts) usable = std::int64_t{size} + 1;
    if (usable <= 0) return 0;
    std::uint32_t n = item->length < usable ? item->length : static_cast<std::uint32_t>(usable);
    std::memcpy(buffer, item->data, n);
    for (std::uint32_t i = n; i > 0 && buffer[i - 1] == 0; --i) buffer[i - 1] = ' ';
    if (!(!terminate && n == usable)) {
      buffer[n] = 0;
      if (length_counts) ++n;
    }
    return n;
  }
  if (sc == SC_TIMESTAMP) {
    if (size < 8) return 0;
    if (cp_swap_timestamp(s)) {
      std::memcpy(buffer, item->data + 4, 4);
      std::memcpy(buffer + 4, item->data, 4);
    } else {
      std::memcpy(buffer, item->data, 8);
    }
    return 8;
  }
  if (sc == SC_DECIMAL || sc == SC_MONEY) {
    const std::uint32_t n = item->length;
    if (size < 0 || n > static_cast<std::uint32_t>(size)) return 0;
    std::memcpy(buffer, item->data, n);
    if (cp_packed_decimal(s) && n > 0) to_trailing_sign(buffer, n);
    return n;
  }
  if (sc == SC_LONGBIN || sc == SC_LONGCHAR) {
    // Long values are read from the large-object store or the dataserver,
    // neither of which is part of this build.
    item->piece = 0;
    return 0;
  }
  const std::uint32_t n = size < 0 ? 0 : (item->length < static_cast<std::uint32_t>(size) ? item->length : size);
  std::memcpy(buffer, item->data, n);
  return n;
}

}  // namespace brenvox
