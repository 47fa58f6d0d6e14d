// Dov: the conversion menu that starts the chosen converter.
#include <string>
#include <vector>

#include "common/program_info.h"
#include "frontend/dialogs.h"
#include "frontend/launch.h"
#include "frontend/session.h"
#include "frontend/settings.h"
#include "frontend/status_row.h"
#include "frontend/title_box.h"
#include "frontend/usage.h"
#include "platform/screen.h"

// Runs one session in a fixed order. Help and version requests are handled before the screen is
// taken over, and switches are applied before the dialogs, which run only when no conversion has
// been chosen. The node is normalised before the status row and the launch use it.
int main(int argc, char** argv) {
  dov::answer_help_or_version(argc, argv, {"dov", dov::frontend::usage_text});
  namespace fe = dov::frontend;
  fe::settings s;
  fe::start_screen(s);
  fe::paint_title_box();
  fe::paint_screen(dov::screen::rows());
  fe::apply_switches(s, std::vector<std::string>(argv + 1, argv + argc));
  if (s.conversion == fe::no_conversion) s.conversion = fe::run_dialogs(s, dov::screen::rows());
  if (s.conversion == fe::no_conversion) fe::quit(s);
  s.node = fe::shown_node(s.node);
  fe::show_status(fe::status_fields(s));
  fe::launch(s);
}
