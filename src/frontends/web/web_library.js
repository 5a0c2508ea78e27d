// What the browser front-end (web_host.cc) calls in the page. The page's own
// code is MovilexPage, in web_page.js.
mergeInto(LibraryManager.library, {
  movilex_present: function (rgba, width, height, first, count) {
    MovilexPage.present(HEAPU8.subarray(rgba, rgba + width * count * 4), width, height, first,
                        count);
  },

  movilex_wait_event: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      MovilexPage.waitForEvent(milliseconds, wakeUp);
    });
  },

  movilex_sleep: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      setTimeout(wakeUp, milliseconds);
    });
  },

  movilex_take_event: function (code, codeSize, numbers) {
    var event = MovilexPage.events.shift();
    if (!event) return 0;
    stringToUTF8(event.code, code, codeSize);
    HEAP32[numbers >> 2] = event.character;
    HEAP32[(numbers >> 2) + 1] = event.flags;
    return 1;
  },

  movilex_audio_open: function () {
    return MovilexPage.openAudio() ? 1 : 0;
  },
  movilex_tone_start: function (frequency) {
    MovilexPage.toneStart(frequency);
  },
  movilex_tone_stop: function () {
    MovilexPage.toneStop();
  },
  movilex_beep: function (frequency, milliseconds) {
    MovilexPage.beep(frequency, milliseconds);
  },
  movilex_muted: function () {
    return MovilexPage.muted() ? 1 : 0;
  },

  movilex_clock_setting: function (text, size) {
    stringToUTF8(MovilexPage.clockSetting(), text, size);
  },

  movilex_download: function (path) {
    MovilexPage.downloadAndRemove(UTF8ToString(path));
  },

  movilex_program_ended: function (status) {
    MovilexPage.programEnded(status);
  },

  // A file's flush stores the drive in the browser's storage (suspending
  // until that is done), and says EIO when the storage refuses it, so that
  // the save fails as on a full disk. The C library's own version hands
  // the failure back as success.
  fd_sync__sig: 'ii',
  fd_sync__deps: ['$SYSCALLS'],
  fd_sync: function (fd) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    return Asyncify.handleSleep(function (wakeUp) {
      var mount = stream.node.mount;
      if (!mount.type.syncfs) {
        wakeUp(0);
        return;
      }
      mount.type.syncfs(mount, false, function (error) {
        wakeUp(error ? 29 : 0);  // __WASI_ERRNO_IO
      });
    });
  },
});
