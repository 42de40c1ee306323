# The Debian package: cpack -G DEB in a build folder. It holds whatever the
# install() rules of the tree lay out.

set(CPACK_PACKAGE_NAME brindle)
set(CPACK_PACKAGE_VENDOR "The Brindle developers")
set(CPACK_PACKAGE_CONTACT "Brindle developers <brindle@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "antivirus and antispyware scanner with a connection blocker")
set(CPACK_PACKAGE_DESCRIPTION
    "Brindle Antivirus and Antispyware is a desktop security suite for one\n"
    "workstation. Its scanner walks the drives and folders you list and reports\n"
    "every file whose name stands in its definition list or whose content's\n"
    "hash stands in one of its hash lists (.hsb, .hdb and sha256sum lists),\n"
    "with the problem's name, type, severity and description; a file is read\n"
    "only to hash it, when a listed hash may be that of a file of its size.\n"
    "Around it: scheduled scans, a continuous Active Agent, an ignore list,\n"
    "removal of every copy of a detection into a quarantine that keeps it\n"
    "neutralised and can give it back, a Firewall that ends TCP connections\n"
    "to blacklisted IPv4\n"
    "and IPv6 addresses and ranges, definition updates, a scanner for a Wine\n"
    "prefix's registry and a Live Help chat. The command-line tools\n"
    "brindle-scan, brindle-defs, brindle-quarantine and brindle-chatd come with it.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://forum.example.org/brindle")
# Libraries from dpkg-shlibdeps; what is loaded at run time without being
# linked is named here: Qt's X11 platform plugin and the fonts the windows
# are laid out for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2 | fonts-liberation")
# Ending a connection as a normal user goes through a helper started by
# pkexec; bash-completion loads the tools' completions; everything else
# works without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec, polkitd, bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
