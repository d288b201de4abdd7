// The read that Ciclo makes for every customer in billing, as one SQL
// query: the benchmarks' reference side for the bill run.
#pragma once

namespace bench {

// The last billed reading, the new one, and the tariff category in force
// at the period's end, for every customer in billing.
inline constexpr const char* kBillRunQuery =
    "SELECT u.iuteid, r.ltletmc - d.dcletat, c.ca1fasc, c.ca1ecce, c.ca2ecce, c.caimsal, c.caimpde"
    " FROM ana__ute u"
    " JOIN mov__dco d ON d.dcposiz = u.utposiz"
    "  AND d.dcdatul = (SELECT max(dcdatul) FROM mov__dco WHERE dcposiz = u.utposiz)"
    " JOIN mov__let r ON r.ltposiz = u.utposiz"
    "  AND r.ltdata = (SELECT max(ltdata) FROM mov__let WHERE ltposiz = u.utposiz AND ltdata <= '2026-12-31')"
    " JOIN mov__cat c ON c.cacodic = u.utcateg AND c.cadatin <= '2026-12-31' AND c.cadatfi >= '2026-12-31'"
    " WHERE u.utstato = 'F' OR u.utstato IS NULL;";

}  // namespace bench
