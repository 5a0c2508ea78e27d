// What the C library of the browser build lacks and the platform asks for:
// the print command's in-memory job file and its process, and files'
// extended attributes. A page has no processes, so a print command never
// starts and the printers go to their capture files; its files have no
// extended attributes to keep.
mergeInto(LibraryManager.library, {
  memfd_create: function () {
    setErrNo(52); // ENOSYS
    return -1;
  },
  posix_spawnp: function () {
    return 52; // ENOSYS
  },
  flistxattr: function () {
    setErrNo(138); // ENOTSUP
    return -1;
  },
  fgetxattr: function () {
    setErrNo(138);
    return -1;
  },
  fsetxattr: function () {
    setErrNo(138);
    return -1;
  },
  fremovexattr: function () {
    setErrNo(138);
    return -1;
  },
});
