# CPack: a Debian package of everything `cmake --install` puts in place, built
# with `cpack -G DEB` in the build tree (or the `package` target). Its
# dependencies are read off the binaries by dpkg-shlibdeps; a CJK font and
# xdg-utils are only recommended, as the programs run without them, and so is
# bash-completion, which loads lumvar-cli's completion. Directories are 0755
# and control files 0644 whatever the umask, as dpkg expects.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumvar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumvar")
set(CPACK_PACKAGE_CONTACT "${LUMVAR_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "find films on a download site and collect their download links")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumvar posts a keyword to a film-download site's search page, lists the\n\
results and collects every download link of a result, to hand on to a\n\
download tool or copy. lumvar-cli does the same from a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, xdg-utils, bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
