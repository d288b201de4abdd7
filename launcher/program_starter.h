// Starting the programs the launcher hands over to: always an argument
// vector, never a shell, so no name or argument is ever read as a command.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brenvox::gavrotti {

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts the program and does not wait for it; false when it cannot start.
  virtual bool start(const std::string& program, const std::vector<std::string>& arguments) = 0;
  // Starts the program and waits, with no time limit, until it ends; its
  // exit status, or null when it could not be started or waited for.
  virtual std::optional<int> run_and_wait(const std::string& program,
                                          const std::vector<std::string>& arguments) = 0;
};

// The real service, over posix_spawn.
class SpawnStarter : public ProgramStarter {
 public:
  bool start(const std::string& program, const std::vector<std::string>& arguments) override;
  std::optional<int> run_and_wait(const std::string& program,
                                  const std::vector<std::string>& arguments) override;
};

}  // namespace brenvox::gavrotti
