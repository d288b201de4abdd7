// Creating the SQLite file of a DAL database.
#include "dataserver/store/sqlite/database_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "dataserver/store/sqlite/sqlite_backend.h"

namespace dataserver {
namespace {

// Maps database names to files in one folder, lists them, and creates new ones. Names are folded
// to lower case on the way to a file, and the listing accepts only names that survive this
// unchanged, so what it returns leads back to the same file. Creation claims the file first, then
// opens and fills it, and removes it if a later step fails.
constexpr const char* kDatabasesFolder = "/databases";

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The number of database files in the folder.
std::uint32_t count_databases(const std::string& folder) {
  std::uint32_t n = 0;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // WAL mode keeps files ending in ".db-wal" and ".db-shm" beside a database; the test on the
    // last three characters leaves them out. A file named just ".db" is not counted either.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".db") == 0) ++n;
  }
  ::closedir(dir);
  return n;
}

}  // namespace

std::string database_file_path(const std::string& data_dir, const std::string& name) {
  return data_dir + kDatabasesFolder + "/" + lower(name) + ".db";
}

std::vector<std::string> list_database_names(const std::string& data_dir) {
  std::vector<std::string> names;
  DIR* dir = ::opendir((data_dir + kDatabasesFolder).c_str());
  // The folder is made with the first database, so its absence means an empty list.
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string file = e->d_name;
    if (file.size() <= 3 || file.compare(file.size() - 3, 3, ".db") != 0) continue;
    const std::string name = file.substr(0, file.size() - 3);
    // A file "Sales.db" is skipped: database_file_path would look for "sales.db" and not find it.
    if (valid_database_name(name) && name == lower(name)) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

CreateDatabase create_database_file(const std::string& data_dir, const std::string& name,
                                    const InitialiseDatabase& initialise, std::string* error) {
  // Checked before a path is built from the name, as database_file_path relies on it.
  if (!valid_database_name(name)) return CreateDatabase::bad_name;
  const std::string folder = data_dir + kDatabasesFolder;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot create " + folder;
    return CreateDatabase::failed;
  }
  const std::string path = database_file_path(data_dir, name);
  // Made here first, exclusively, so that it is private from its first byte
  // and two creators cannot both succeed.
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // An existing database has its own result and sets no message.
    if (errno == EEXIST) return CreateDatabase::exists;
    *error = "cannot create " + path;
    return CreateDatabase::failed;
  }
  ::close(fd);
  auto db = sqlite::open_database(path, sqlite::OpenMode::read_write, error);
  // The new file is on disk already and counts itself: with two databases present, initialise gets
  // 3. The journal mode is set first, as it cannot be changed to WAL inside a transaction.
  const bool ok =
      db && db->execute("PRAGMA journal_mode=WAL;", error) && initialise(db.get(), count_databases(folder), error);
  // Fills in a message where the failed step left none; it needs the connection, so it comes
  // before the reset.
  if (!ok && error->empty()) *error = db ? db->last_error() : "cannot open " + path;
  // Closed before the unlink, so that SQLite can clear away its journal files while the database
  // still has its name.
  db.reset();
  if (!ok) {
    ::unlink(path.c_str());
    return CreateDatabase::failed;
  }
  return CreateDatabase::created;
}

}  // namespace dataserver
