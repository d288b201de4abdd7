// Reads the catalog tables into a DictionaryModel. Every row that names an
// object the catalog does not hold makes the catalog inconsistent and the
// open fails; nothing is guessed.
#include "dataserver/catalog/dictionary_export.h"

#include <map>

#include "dataserver/catalog/catalog_grants.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/store/backend.h"
#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_writer.h"

namespace dataserver::catalog {

using namespace brenvox::wire;
using brenvox::TypeWord;

namespace {

// Turns the catalog tables into one DictionaryModel, a table or pair of tables at a time, and
// stops at the first step that fails. The object step creates an entry for each catalog object and
// records its place in objects_; the later steps find that entry by kind and id and fill in its
// body. Columns have to be in place before the steps that attach components and defaults to them,
// and the user step supplies the id that the grants are read for. A failure leaves its message in
// error_ and the model partly filled, so the result counts only when read() returns true.
class CatalogReader {
 public:
  CatalogReader(store::Connection* db, std::string* error) : db_(db), error_(error) {}

  // Clears the caller's model first, so nothing from an earlier use remains. The reader's own
  // objects_ map is not cleared, so a reader serves one read; read_dictionary_model makes a new
  // one for each call.
  bool read(const DictionaryRequester& requester, DictionaryModel* model) {
    model_ = model;
    *model_ = DictionaryModel{};
    // The order matters. read_objects must run before the steps that look objects up, read_columns
    // before read_components and read_defaults, and read_user before read_grants. The && chain
    // skips the remaining steps after a failure, which keeps that step's message from being
    // overwritten.
    return read_settings() && read_user(requester) && read_objects() && read_columns() && read_components() &&
           read_views() && read_domains() && read_defaults() && read_rules() && read_keys() && read_indexes() &&
           read_variables() && read_grants();
  }

 private:
  // Returns false so that a step can report and leave in one statement; a caller that passed no
  // error string just gets the false.
  bool fail(const std::string& why) {
    if (error_) *error_ = why;
    return false;
  }
  // Used right after a prepare: a statement that could not be prepared ends the step with the
  // connection's own message.
  bool done(store::Statement& s) { return s.ok() || fail(db_->last_error()); }

  // Both numbers are cut to 32 bits here, which is why read_objects checks the range of an id
  // before it builds a key from it.
  static ObjectKey key(std::int64_t kind, std::int64_t id) {
    return make_object_key(static_cast<std::uint32_t>(kind), static_cast<std::uint32_t>(id));
  }
  // A NULL link becomes key 0, the model's "none". create_domain stores absent links as NULL, so
  // they come back here as 0.
  static ObjectKey optional_key(std::uint32_t kind, const store::Statement& s, int column) {
    return s.is_null(column) ? 0 : key(kind, s.number(column));
  }

  // The pointer leads into model_->objects and would dangle if that vector grew. Only read_objects
  // adds to it, and it has finished before the first lookup.
  DictObject* object(ObjectKey k) {
    const auto it = objects_.find(k);
    return it == objects_.end() ? nullptr : &model_->objects[it->second];
  }
  // Gives null both for a key that is not in the catalog and for an object of a kind that has no
  // columns, so callers need one test for the two cases.
  std::vector<DictColumn>* columns_of(ObjectKey k) {
    DictObject* o = object(k);
    if (o == nullptr) return nullptr;
    return key_kind(k) == OK_TABLE ? &o->table.columns : key_kind(k) == OK_VIEW ? &o->view.columns : nullptr;
  }
  // Searches by column number, not by position in the list, so gaps in the numbering do no harm.
  // The pointer stays valid because no columns are added after read_columns.
  DictColumn* column(ObjectKey owner, std::int64_t number) {
    std::vector<DictColumn>* columns = columns_of(owner);
    if (columns == nullptr) return nullptr;
    for (DictColumn& c : *columns)
      if (c.number == number) return &c;
    return nullptr;
  }

  bool read_settings() {
    auto s = db_->prepare("SELECT value FROM catalog_settings WHERE name = 'database_number'");
    if (!done(*s) || s->step() != store::Step::row) return fail("the catalog has no database number");
    // Settings are kept as text: create_dictionary_catalog writes the number with std::to_string,
    // so a stored "12" becomes 12 again.
    model_->database_number = static_cast<std::uint32_t>(std::stoul(s->text(0)));
    return true;
  }

  // The lookup goes through name_key, so "smith" finds a user stored as "Smith". The key is UNIQUE
  // in the table, so one row is enough to decide.
  bool read_user(const DictionaryRequester& requester) {
    auto s = db_->prepare("SELECT id, dba, resource, name FROM catalog_users WHERE name_key = ?1");
    if (!done(*s)) return false;
    if (s->bind(1, name_key(requester.user_name)).step() != store::Step::row)
      return fail(requester.user_name + " is not a user of this database");
    // Kept in full width for read_grants, which runs last; the model gets the 32-bit form.
    user_id_ = s->number(0);
    model_->user_id = static_cast<std::uint32_t>(user_id_);
    // The owner name of the user's new objects: the name the catalog keeps
    // them under, so that a reopened dictionary shows the same owner.
    model_->user_name = s->text(3);
    model_->abort_time = requester.abort_time;
    // Each flag fills its own byte. With dba 1 and resource 0 the word is 0x00FF0000; with both
    // set, as add_user stores them for an administrator, it is 0xFFFF0000.
    model_->database_privileges = (s->number(1) != 0 ? kDbaByte : 0) | (s->number(2) != 0 ? kResourceByte : 0);
    return true;
  }

  bool read_objects() {
    // The LEFT JOIN keeps an object whose owner is missing from catalog_users, with a NULL name.
    // An inner join would drop that row silently, and the check below could not report it.
    auto s = db_->prepare(
        "SELECT o.kind, o.id, o.owner_id, u.name, o.name FROM catalog_objects o "
        "LEFT JOIN catalog_users u ON u.id = o.owner_id ORDER BY o.kind, o.id");
    if (!done(*s)) return false;
    for (store::Step rc; (rc = s->step()) == store::Step::row;) {
      if (s->is_null(3)) return fail("object " + s->text(4) + " has no owner");
      // Tested before the id is cut to 32 bits, so an oversized id cannot turn into the key of
      // another object.
      if (s->number(1) <= 0 || s->number(1) > kObjectIdMax) return fail("object " + s->text(4) + " has a bad id");
      DictObject o;
      o.key = key(s->number(0), s->number(1));
      o.creator = static_cast<std::uint32_t>(s->number(2));
      o.owner = s->text(3);
      o.name = s->text(4);
      // Taken before the push_back, so the size is the index the new entry will get: the third
      // object is recorded as 2. An index is kept because growth of the vector can move the
      // objects.
      objects_[o.key] = model_->objects.size();
      model_->objects.push_back(o);
    }
    return true;
  }

  bool read_columns() {
    // The sort by number within each object puts its columns in the model in column order.
    auto s = db_->prepare(
        "SELECT object_kind, object_id, number, name, type_word, domain_id, nulls_ok, source "
        "FROM catalog_columns ORDER BY object_kind, object_id, number");
    if (!done(*s)) return false;
    for (store::Step rc; (rc = s->step()) == store::Step::row;) {
      std::vector<DictColumn>* columns = columns_of(key(s->number(0), s->number(1)));
      if (columns == nullptr) return fail("column " + s->text(3) + " of an unknown table or view");
      DictColumn c;
      c.number = static_cast<std::uint16_t>(s->number(2));
      c.name = s->text(3);
      c.type = static_cast<TypeWord>(s->number(4));
      c.domain = optional_key(OK_DOMAIN, *s, 5);
      c.nulls_ok = s->number(6) != 0;
      columns->push_back(c);
      // A view's sources run parallel to its columns: sources[i] belongs to columns[i], so both
      // lists must grow in the same pass. The second lookup cannot give null, since columns_of has
      // just found the same key.
      if (s->number(0) == OK_VIEW)
        object(key(s->number(0), s->number(1)))->view.sources.push_back(static_cast<std::uint32_t>(s->number(7)));
    }
    return true;
  }

  bool read_components() {
    // Sorting by position keeps the components in their defined order: position 0 naming column 3
    // and position 1 naming column 1 give {3, 1}. A column without rows here keeps an empty list.
    auto s = db_->prepare(
        "SELECT object_kind, object_id, number, component FROM catalog_column_components "
        "ORDER BY object_kind, object_id, number, position");
    if (!done(*s)) return false;
    for (store::Step rc; (rc = s->step()) == store::Step::row;) {
      DictColumn* c = column(key(s->number(0), s->number(1)), s->number(2));
      if (c == nullptr) return fail("component of an unknown column");
      c->components.push_back(static_cast<std::uint16_t>(s->number(3)));
    }
    return true;
  }

  bool read_views() {
    // Adds what belongs to the view as a whole; its columns and their sources are already there
    // from read_columns.
    auto s = db_->prepare("SELECT id, query, check_option, result_field FROM catalog_views ORDER BY id");
    if (!done(*s)) return false;
    for (store::Step rc; (rc = s->step()) == store::Step::row;) {
      DictObject* v = object(key(OK_VIEW, s->number(0)));
      if (v == nullptr) return fail("view details of an unknown view");
      v->view.query = s->blob(1);
      v->view.check_option = s->number(2) != 0;
      v->view.result_field = static_cast<std::uint16_t>(s->number(3));
    }
    return true;
  }

  bool read_domains() {
    auto s = db_->prepare(
        "SELECT id, is_primary, orderable, calculable, collation_id"
        " FROM catalog_domains ORDER BY id");
    if (!done(*s)) return false;
    for (store::Step rc; (rc = s->step()) == store::Step::row;) {
      DictObject* d = object(key(OK_DOMAIN, s->number(0)));
      if (d == nullptr) return fail("domain details of an unknown domain");
      d->domain.primary = s->number(1) != 0;
      d->domain.orderable = s->number(2) != 0;
      d->domain.calculable = s->number(3) != 0;
      d->domain.collation = optional_key(OK_VARIABLE, *s, 4);
    }
    // A second pass, because a domain can have several components. They arrive sorted by position,
    // and a component that is not based on another domain has key 0.
    auto c = db_->prepare(
        "SELECT domain_id, type_word, component_domain_id, nulls_ok FROM catalog_domain_components "
        "ORDER BY domain_id, position");
    if (!done(*c)) return false;
    for (store::Step rc; (rc = c->step()) == store::Step::row;) {
      DictObject* d = object(key(OK_DOMAIN, c->number(0)));
      if (d == nullptr) return fail("component of an unknown domain");
      d->domain.components.push_back(
          {static_cast<TypeWord>(c->number(1)), optional_key(OK_DOMAIN, *c, 2), c->number(3) != 0});
    }
    return true;
  }

  bool read_defaults() {
    auto s = db_->prepare(
        "SELECT id, owner_kind, owner_id, column_number, kind, counter_id, value, value_null "
        "FROM catalog_defaults ORDER BY id");
    if (!done(*s)) return false;
    for (store::Step rc; (rc = s->step()) == store::Step::row;) {
      DictObject* d = object(key(OK_DEFAULT, s->number(0)));
      if (d == nullptr) return fail("default details of an unknown default");
      // The link is made in both directions: the default names its owner, and the column or domain
      // gets the default's key. If two rows name the same owner, the one with the higher id stays
      // linked.
      DictDefault& v = d->default_value;
      v.owner = key(s->number(1), s->number(2));
      v.column = static_cast<std::uint16_t>(s->number(3));
      v.kind = static_cast<std::uint16_t>(s->number(4));
      v.counter = optional_key(OK_VARIABLE, *s, 5);
      v.value = s->blob(6);
      v.value_null = s->number(7) != 0;
      // Column numbers start at 1, so 0 marks a default that belongs to a domain. A row with
      // column 0 and a table as owner fails, even when that table exists.
      if (v.column != 0) {
        DictColumn* c = column(v.owner, v.column);
        if (c == nullptr) return fail("default " + d->name + " of an unknown column");
        c->default_key = d->key;
      } else {
        DictObject* domain = key_kind(v.owner) == OK_DOMAIN ? object(v.owner) : nullptr;
        if (domain == nullptr) return fail("default " + d->name + " of an unknown domain");
        domain->domain.default_key = d->key;
      }
    }
    return true;
  }

  bool read_rules() {
    auto s = db_->prepare("SELECT id, owner_kind, owner_id FROM catalog_rules ORDER BY id");
    if (!done(*s)) return false;
    for (store::Step rc; (rc = s->step()) == store::Step::row;) {
      DictObject* r = object(key(OK_RULE, s->number(0)));
      DictObject* owner = object(key(s->number(1), s->number(2)));
      if (r == nullptr || owner == nullptr) return fail("a rule without its object or owner");
      // Rule and owner point at each other, as with defaults. Tables and domains keep the rule's
      // key in different parts of the object, hence the choice below.
      r->rule.owner = owner->key;
      if (key_kind(owner->key) == OK_TABLE)
        owner->table.rule = r->key;
      else
        owner->domain.rule = r->key;
    }
    return true;
  }

  bool read_keys() {
    auto s = db_->prepare(
        "SELECT id, table_id, kind, column_number, delete_action, update_action"
        " FROM catalog_keys ORDER BY id");
    if (!done(*s)) return false;
    for (store::Step rc; (rc = s->step()) == store::Step::row;) {
      DictObject* k = object(key(OK_KEY, s->number(0)));
      if (k == nullptr) return fail("key details of an unknown key");
      k->key_body.table = key(OK_TABLE, s->number(1));
      k->key_body.kind = static_cast<std::uint8_t>(s->number(2));
      k->key_body.column = static_cast<std::uint16_t>(s->number(3));
      k->key_body.delete_action = static_cast<std::uint8_t>(s->number(4));
      k->key_body.update_action = static_cast<std::uint8_t>(s->number(5));
    }
    // The referenced tables are read separately, as a key can have several or none; position fixes
    // their order in the list.
    auto r = db_->prepare("SELECT key_id, table_id FROM catalog_key_references ORDER BY key_id, position");
    if (!done(*r)) return false;
    for (store::Step rc; (rc = r->step()) == store::Step::row;) {
      DictObject* k = object(key(OK_KEY, r->number(0)));
      if (k == nullptr) return fail("reference of an unknown key");
      k->key_body.referenced.push_back(key(OK_TABLE, r->number(1)));
    }
    return true;
  }

  bool read_indexes() {
    auto s = db_->prepare(
        "SELECT id, table_id, domain_id, suppress_zero, suppress_null"
        " FROM catalog_indexes ORDER BY id");
    if (!done(*s)) return false;
    for (store::Step rc; (rc = s->step()) == store::Step::row;) {
      DictObject* x = object(key(OK_INDEX, s->number(0)));
      if (x == nullptr) return fail("index details of an unknown index");
      x->index.table = key(OK_TABLE, s->number(1));
      x->index.domain = optional_key(OK_DOMAIN, *s, 2);
      x->index.suppress_zero = s->number(3) != 0;
      x->index.suppress_null = s->number(4) != 0;
    }
    // The order of the columns is part of the index: position 0 with column 4 and position 1 with
    // column 2 give {4, 2}, not the table's column order.
    auto c = db_->prepare("SELECT index_id, column_number FROM catalog_index_columns ORDER BY index_id, position");
    if (!done(*c)) return false;
    for (store::Step rc; (rc = c->step()) == store::Step::row;) {
      DictObject* x = object(key(OK_INDEX, c->number(0)));
      if (x == nullptr) return fail("column of an unknown index");
      x->index.columns.push_back(static_cast<std::uint16_t>(c->number(1)));
    }
    return true;
  }

  bool read_variables() {
    auto s = db_->prepare("SELECT id, class, type_word FROM catalog_variables ORDER BY id");
    if (!done(*s)) return false;
    for (store::Step rc; (rc = s->step()) == store::Step::row;) {
      DictObject* v = object(key(OK_VARIABLE, s->number(0)));
      const std::string tag = s->text(1);
      // The length is checked because the loop below reads exactly three characters. The table's
      // CHECK allows just 'Usr', 'Cnt' and 'Seq'.
      if (v == nullptr || tag.size() != 3) return fail("variable details of an unknown variable");
      for (int i = 0; i < 3; ++i) v->variable.class_tag[i] = tag[i];
      v->variable.type = static_cast<TypeWord>(s->number(2));
    }
    return true;
  }

  // Needs the user_id_ that read_user has set; before that it is 0. It gets error_ directly, so
  // its message reaches the caller unchanged.
  bool read_grants() { return read_user_grants(db_, user_id_, &model_->grants, error_); }

  store::Connection* db_;
  std::string* error_;
  DictionaryModel* model_ = nullptr;
  std::int64_t user_id_ = 0;
  std::map<ObjectKey, std::size_t> objects_;  // key -> index in the model
};

}  // namespace

// Whatever step failed, the code is kCannotLoad; the message in error tells the cases apart.
brenvox::ErrorCode read_dictionary_model(store::Connection* db, const DictionaryRequester& requester, DictionaryModel* model,
                           std::string* error) {
  return CatalogReader(db, error).read(requester, model) ? brenvox::err::kOk : brenvox::err::kCannotLoad;
}

brenvox::ErrorCode write_database_dictionary(store::Connection* db, const DictionaryRequester& requester,
                               std::vector<std::uint8_t>* buffer, std::string* error) {
  DictionaryModel model;
  // When the catalog cannot be read, the function returns here without having touched the buffer,
  // and error keeps the reader's message.
  const brenvox::ErrorCode read = read_dictionary_model(db, requester, &model, error);
  if (read != brenvox::err::kOk) return read;
  const brenvox::ErrorCode written = write_dictionary(model, buffer);
  // The writer is given no error string, so the message is set here, while its own code is passed
  // on to the caller.
  if (written != brenvox::err::kOk && error) *error = "the catalog holds objects that contradict each other";
  return written;
}

}  // namespace dataserver::catalog
