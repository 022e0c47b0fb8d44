# Cross build for the unit's 32-bit ARM (Debian armhf): the cross compiler
# g++-arm-linux-gnueabihf and the armhf libraries installed through
# multiarch (/usr/lib/arm-linux-gnueabihf, scripts/deps-armhf.sh).
#
#   cmake -S . -B build-armhf -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake
#
# The artwork tools are built for the build machine (artwork/CMakeLists.txt);
# test programs run through qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)

# pkg-config reads only the armhf .pc files
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# programs from the build machine, libraries and headers of armhf only
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
