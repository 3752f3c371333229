"""Builds the extension module tessivo._tessivo with CMake: a Release build
of the target _tessivo alone, for the interpreter running this script, in
the folder build-python of the source tree (kept, so that a second install
builds only what changed, and placed as the README's build folder is, so
that ccache finds the objects of that build); the module is then placed in
the package."""

import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = os.path.join(ROOT, "build-python")
        os.makedirs(build_dir, exist_ok=True)
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                        "-DTESSIVO_PYTHON=ON", f"-DTESSIVO_PYTHON_EXECUTABLE={sys.executable}"],
                       check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "2")
        subprocess.run(["cmake", "--build", build_dir, "--target", "_tessivo", "-j", jobs],
                       check=True)
        built = os.path.join(build_dir, "python", "tessivo",
                             os.path.basename(self.get_ext_filename(ext.name)))
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built, target)


setup(
    packages=["tessivo", "tessivo._sweep"],
    # tessivo-sweep's manual page, installed with the command.
    data_files=[("share/man/man1", ["man/tessivo-sweep.1"])],
    package_dir={"": "python"},
    ext_modules=[CMakeExtension("tessivo._tessivo")],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
