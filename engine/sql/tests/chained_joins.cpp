// The chain of joins under a one-column projection.
#include "engine/sql/tests/chained_joins.h"

#include "engine/sql/node_constructors.h"
#include "engine/sql/simplify_nodes.h"

namespace brenvox::sql::testing {

namespace {

// Builds by hand the plan of a SELECT over several tables, so that code which takes a finished
// query block can run without any SQL text. The function works bottom up: leaves go into joins,
// the joins under the restriction, that under the projection, and the holder takes the plan
// together with its table list. A leaf knows its table only by slot, so the table list must be
// filled in the same slot order.
constexpr ObjectKey kFirstTable = 0x1003;
constexpr TypeWord kProjectedType = type_word_of(SC_SIGNED, 4);

}  // namespace

std::unique_ptr<ExprHolder> select_over_chained_joins(std::uint16_t tables, ValueNode condition,
                                                      std::uint32_t database) {
  PlanPtr from;
  for (std::uint16_t slot = 0; slot < tables; ++slot) {
    auto leaf = std::make_unique<ExprNode>();
    leaf->leaf.table_slot = slot;
    // The first leaf has no partner yet and becomes the tree itself: 3 tables give ((t0, t1), t2)
    // with two joins, and 1 table gives no join.
    if (!from) {
      from = std::move(leaf);
      continue;
    }
    auto join = std::make_unique<ExprNode>();
    join->operation = PlanOperation::join;
    join->child = std::move(from);
    join->second_child = std::move(leaf);
    join->post_condition = boolean_literal(true);
    from = std::move(join);
  }
  auto restriction = std::make_unique<ExprNode>();
  restriction->operation = PlanOperation::restriction;
  restriction->condition = std::move(condition);
  restriction->child = std::move(from);
  auto projection = std::make_unique<ExprNode>();
  projection->operation = PlanOperation::projection;
  projection->projections.push_back({0, 1, column_node(kProjectedType, 0, 1, 0)});
  projection->child = std::move(restriction);
  auto holder = std::make_unique<ExprHolder>();
  holder->plan = std::move(projection);
  for (std::uint16_t slot = 0; slot < tables; ++slot) holder->tables.push_back({database, kFirstTable + slot});
  return holder;
}

}  // namespace brenvox::sql::testing
