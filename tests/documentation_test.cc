// The guide and the manual page name every option and every environment
// variable that --help names, so that neither falls behind the program.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/command_line.h"

namespace {

std::string read(const char* relative) {
  std::ifstream in(std::filesystem::path(MOVILEX_SOURCE_DIR) / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Documentation, GuideAndManualPageNameEveryOptionAndVariable) {
  const std::string guide = read("docs/guide.md");
  const std::string manual = read("docs/movilex.1");
  ASSERT_FALSE(guide.empty());
  ASSERT_FALSE(manual.empty());
  for (const movilex::OptionSpec& o : movilex::option_table()) {
    const std::string name = o.name;
    EXPECT_NE(guide.find("`" + name), std::string::npos) << name << " in the guide";
    // The manual page writes --name as "Fl \-name".
    EXPECT_NE(manual.find("Fl \\-" + name.substr(2)), std::string::npos)
        << name << " in the manual page";
  }
  for (const movilex::EnvironmentSpec& e : movilex::environment_table()) {
    const std::string names = e.name;
    // A row may name several variables, "LANG, LC_ALL, LC_CTYPE".
    std::istringstream each(names);
    std::string variable;
    while (std::getline(each, variable, ',')) {
      variable.erase(0, variable.find_first_not_of(' '));
      EXPECT_NE(guide.find("`" + variable + "`"), std::string::npos) << variable << " in the guide";
      EXPECT_NE(manual.find(variable), std::string::npos) << variable << " in the manual page";
    }
  }
}

}  // namespace
