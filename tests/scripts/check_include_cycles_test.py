"""The include-cycle check over small source trees of its own: it must resolve an include the way
the compiler does (beside the file first, then the command's folders in order) before it calls
two folders a cycle, and it must fail the run on a cycle or on the engine reaching out."""

import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-include-cycles")


class Tree:
    """A source tree with a build folder whose compile_commands.json gives core/ sources the
    folders core/ and the root, and app/ sources app/, the root and core/, as the real targets do."""

    def __init__(self, files):
        self._tmp = tempfile.TemporaryDirectory()
        self.root = os.path.realpath(self._tmp.name)
        self.build = os.path.join(self.root, "build")
        os.makedirs(self.build)
        commands = []
        for rel, text in files.items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(text))
            if rel.endswith(".cpp"):
                dirs = ["core"] if rel.startswith("core/") else ["app"]
                dirs = [os.path.join(self.root, d) for d in dirs] + [self.root]
                if rel.startswith("app/"):
                    dirs.append(os.path.join(self.root, "core"))
                flags = " ".join(f"-I{d}" for d in dirs)
                commands.append({"directory": self.build, "file": path,
                                 "command": f"c++ {flags} -c {path} -o x.o"})
        with open(os.path.join(self.build, "compile_commands.json"), "w", encoding="utf-8") as f:
            json.dump(commands, f)

    def check(self, *extra):
        run = subprocess.run([sys.executable, SCRIPT, "--source-dir", self.root, "--build-dir", self.build, *extra],
                             capture_output=True, text=True)
        return run.returncode, run.stdout + run.stderr

    def close(self):
        self._tmp.cleanup()


class IncludeCycleCheckTest(unittest.TestCase):
    def checked(self, files, *extra):
        tree = Tree(files)
        self.addCleanup(tree.close)
        return tree.check(*extra)

    def test_cycle_between_engine_folders_fails_and_names_the_files(self):
        code, out = self.checked({
            "core/low/low.cpp": '#include "low/low.h"\n',
            "core/low/low.h": '#pragma once\n#include "high/high.h"\n',
            # A "/*" inside a string or a character hides no include after it.
            "core/high/high.cpp": textwrap.dedent('''\
                #include "high/high.h"
                const char *filter = "image/*"; char quote = '"';
                #include "low/low.h"
            '''),
            "core/high/high.h": "#pragma once\n",
            "core/alone/alone.cpp": '#include "low/low.h"\n',
        })
        self.assertEqual(code, 1, out)
        self.assertIn("include cycle between core/high, core/low:", out)
        self.assertIn("core/low -> core/high: core/low/low.h includes core/high/high.h", out)
        self.assertIn("core/high -> core/low: core/high/high.cpp includes core/low/low.h", out)
        self.assertNotIn("core/alone", out.split("include cycle")[1])

    def test_cycle_through_three_app_folders_and_a_header_only_folder(self):
        code, out = self.checked({
            "app/main.cpp": "int main() {}\n",
            "app/kit/button.cpp": '#include "kit/button.h"\n',
            "app/kit/button.h": '#pragma once\n#include "shell/theme.h"\n',
            "app/shell/theme.h": '#pragma once\n#include "screens/page.h"\n',
            "app/screens/page.h": '#pragma once\n#include "kit/button.h"\n',
        })
        self.assertEqual(code, 1, out)
        self.assertIn("include cycle between app/kit, app/screens, app/shell:", out)

    def test_includes_resolve_as_the_compiler_finds_them(self):
        # Each include below names a top folder by its first part, yet reaches another file: one
        # beside the including file, some in comments and a raw string, and a folder name app/
        # and core/ share whose header exists only in core/. None of them closes a cycle. A
        # header both app/ and core/ have is the module's own (its folder comes first).
        code, out = self.checked({
            "core/model/record.cpp": '#include "model/record.h"\n',
            "core/model/record.h": '#pragma once\n#include "database/sql.h"\n',
            "core/model/database/sql.h": "#pragma once\n",
            "core/database/sql.h": "#pragma once\n",
            "core/database/dao.cpp": '#include "model/record.h"\n',
            "core/model/note.cpp": textwrap.dedent('''\
                // #include "database/dao.h" was here
                /* #include "database/dao.h"
                   #include "database/dao.h" */
                const char *s = R"x(
                #include "database/dao.h"
                )x";
                auto text = "#include \\"database/dao.h\\"";
                #include "model/record.h"
            '''),
            "core/database/dao.h": '#pragma once\n#include "model/record.h"\n',
            "core/settings/defaults.cpp": '#include "settings/defaults.h"\n',
            "core/settings/defaults.h": '#pragma once\n',
            "app/settings/page.cpp": '#include "settings/defaults.h"\n',
            "app/kit/field.cpp": '#include "kit/field.h"\n',
            "app/kit/field.h": '#pragma once\n#include "settings/defaults.h"\n#include "shell/look.h"\n',
            "app/shell/look.h": "#pragma once\n",
            "core/shell/look.h": "#pragma once\n",
        }, "--order")
        self.assertEqual(code, 0, out)
        self.assertIn("no include cycle", out)
        self.assertIn("core/ bottom up:\n  0: model settings shell\n  1: database\n", out)
        self.assertIn("app/ bottom up:\n  0: settings shell\n  1: kit\n", out)

    def test_engine_reaching_the_module_or_the_host_fails(self):
        code, out = self.checked({
            "core/sync/device.cpp": '#include "platform/battery.h"\n#include "app/kit/x.h"\n',
            "platform/battery.h": "#pragma once\n",
            "app/kit/x.cpp": '#include "runner/host.h"\n#include "platform/battery.h"\n',
            "app/kit/x.h": "#pragma once\n",
            "runner/host.h": "#pragma once\n",
        })
        self.assertEqual(code, 1, out)
        self.assertIn("core/sync/device.cpp includes platform/battery.h", out)
        self.assertIn("core/sync/device.cpp includes app/kit/x.h", out)
        self.assertIn("app/kit/x.cpp includes runner/host.h", out)
        self.assertNotIn("app/kit/x.cpp includes platform/battery.h", out)

    def test_layer_list_must_name_every_folder_in_an_order_the_includes_keep(self):
        tree = Tree({
            "core/low/low.cpp": "\n",
            "core/mid/mid.cpp": '#include "low/low.h"\n',
            "core/low/low.h": "#pragma once\n",
            "core/top/top.cpp": '#include "mid/mid.h"\n',
            "core/mid/mid.h": "#pragma once\n",
            "app/kit/kit.cpp": "\n",
            "app/entry.cpp": '#include "kit/kit.h"\n',
            "app/kit/kit.h": "#pragma once\n",
        })
        self.addCleanup(tree.close)
        readme = os.path.join(tree.root, "README.md")

        def layers(core_row):
            with open(readme, "w", encoding="utf-8") as f:
                f.write(f"| folder | what |\n|---|---|\n| `core/` | {core_row} |\n| `app/` | `kit/`, then the root |\n")
            return tree.check("--layers", readme)

        code, out = layers("`low/` (with `mid/` beside), `mid/`, `top/`")
        self.assertEqual(code, 0, out)
        code, out = layers("`low/`, `top/`, `mid/` (`sub/` and `low/` again)")
        self.assertEqual(code, 1, out)
        self.assertIn("core/top includes core/mid, which the layer list of core/ names above it", out)
        self.assertNotIn("core/mid includes core/low", out)
        code, out = layers("`low/`, `mid/`")
        self.assertEqual(code, 1, out)
        self.assertIn("the layer list of core/ does not name core/top", out)

    def test_a_missing_build_is_an_error_not_a_pass(self):
        tree = Tree({"core/a/a.cpp": "\n"})
        self.addCleanup(tree.close)
        os.remove(os.path.join(tree.build, "compile_commands.json"))
        code, out = tree.check()
        self.assertNotEqual(code, 0)
        self.assertIn("compile_commands.json", out)


if __name__ == "__main__":
    unittest.main()
