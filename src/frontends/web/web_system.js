// What the C library of the browser build lacks and the platform asks for:
// the print command's in-memory job file and its process. A page has no
// processes, so a print command never starts and the printers go to their
// capture files.
mergeInto(LibraryManager.library, {
  memfd_create: function () {
    setErrNo(52); // ENOSYS
    return -1;
  },
  posix_spawnp: function () {
    return 52; // ENOSYS
  },
});
