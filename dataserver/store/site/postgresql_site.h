// The site of a data folder whose data lives in one PostgreSQL database:
// the server catalog in a schema of its own, each DAL database in a schema
// named after it.
#pragma once

#include <memory>
#include <string>

#include "dataserver/store/site/site.h"

namespace dataserver::store {

std::unique_ptr<Site> postgresql_site(std::string conninfo);

}  // namespace dataserver::store
