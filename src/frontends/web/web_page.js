// The page around the program (runs before it): the canvas, the keys, the
// sound, and the drive, a folder kept in the browser's storage (IndexedDB)
// with controls to put files in and take them out. web_library.js is what
// the program calls here.

var MovilexPage = (function () {
  'use strict';
  var page = {events: [], kept: false, ended: false, firstScreenMs: -1};
  var DRIVE = '/drive';
  // The flags of a key event, as web_host.cc reads them.
  var SHIFT = 1, CTRL = 2, ALT = 4, ALT_GRAPH = 8, NUM_LOCK = 16, KEY_UP = 32;

  function element(id) {
    return document.getElementById(id);
  }

  // ---- the screen

  var canvas = null, context = null, image = null;

  // Rows `first` on of the picture, `count` of them, in `rgba`.
  page.present = function (rgba, width, height, first, count) {
    if (!context) {
      canvas = element('screen');
      context = canvas.getContext('2d', {alpha: false});
    }
    if (!image || image.width !== width || image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      fit();
    }
    image.data.set(rgba, first * width * 4);
    context.putImageData(image, 0, 0, 0, first, width, count);
    if (page.firstScreenMs < 0) page.firstScreenMs = performance.now();
  };

  // Whole multiples of the picture that fit beside the panel, unsmoothed;
  // or, filling the page, the largest 4:3 picture that fits it.
  function fit() {
    var c = element('screen');
    if (!c) return;
    var fill = document.body.classList.contains('fill');
    var width = c.width || 640, height = c.height || 400;
    var room = fill ? window.innerWidth : window.innerWidth - element('panel').offsetWidth - 48;
    var roomHeight = window.innerHeight - (fill ? 0 : 32);
    var shownWidth, shownHeight;
    if (fill) {
      shownWidth = Math.min(room, roomHeight * 4 / 3);
      shownHeight = shownWidth * 3 / 4;
    } else {
      var k = Math.max(1, Math.floor(Math.min(room / width, roomHeight / height)));
      shownWidth = width * k;
      shownHeight = height * k;
    }
    c.style.width = Math.floor(shownWidth) + 'px';
    c.style.height = Math.floor(shownHeight) + 'px';
  }

  // ---- the keys

  var wake = null, wakeTimer = null, keysSinceWait = true;

  function wakeProgram() {
    if (!wake) return;
    var w = wake;
    wake = null;
    clearTimeout(wakeTimer);
    w();
  }

  // The program waits: it is woken by the next key, or after `milliseconds`
  // (when the screen's blink changes; -1 for never).
  page.waitForEvent = function (milliseconds, wakeUp) {
    // The program may have written files since it last took a key; a wait
    // that only the blink ended has changed none.
    if (keysSinceWait) showFiles();
    keysSinceWait = false;
    if (page.events.length) {
      wakeUp();
      return;
    }
    wake = wakeUp;
    if (milliseconds >= 0) wakeTimer = setTimeout(wakeProgram, milliseconds);
  };

  // True while the program waits for a key and none is queued: what the
  // keys typed so far did is on the canvas.
  page.waitingForKeys = function () {
    return wake !== null && page.events.length === 0;
  };

  function queue(code, character, flags) {
    if (page.ended) return;
    page.events.push({code: code, character: character, flags: flags});
    keysSinceWait = true;
    if (audio && audio.state === 'suspended') audio.resume();
    wakeProgram();
  }

  // The one character a key types, or 0.
  function characterOf(key) {
    if (!key) return 0;
    var c = key.codePointAt(0);
    return key.length === (c > 0xffff ? 2 : 1) ? c : 0;
  }

  function onKeyDown(event) {
    if (page.ended || event.isComposing) return;
    var target = event.target;
    if (target && (target.tagName === 'INPUT' || target.tagName === 'BUTTON') &&
        (event.key === 'Enter' || event.key === ' ')) {
      return;  // a control of the panel is being used
    }
    // Ctrl+Shift+V is the browser's paste, which arrives as a paste event.
    if (event.ctrlKey && event.shiftKey && event.code === 'KeyV') return;
    var flags = (event.shiftKey ? SHIFT : 0) | (event.ctrlKey ? CTRL : 0) |
        (event.altKey ? ALT : 0) |
        (event.getModifierState && event.getModifierState('AltGraph') ? ALT_GRAPH : 0) |
        (event.getModifierState && event.getModifierState('NumLock') ? NUM_LOCK : 0);
    queue(event.code, characterOf(event.key), flags);
    event.preventDefault();
  }

  // Alt let go ends a character code typed on the pad.
  function onKeyUp(event) {
    if (page.ended || (event.code !== 'AltLeft' && event.code !== 'AltRight')) return;
    queue(event.code, 0, KEY_UP);
    event.preventDefault();
  }

  // Pasted text is typed: line ends as Enter, tabs as Tab, each other
  // character as itself.
  function onPaste(event) {
    var text = (event.clipboardData || window.clipboardData).getData('text');
    if (!text) return;
    event.preventDefault();
    text = text.replace(/\r\n?/g, '\n');
    for (var i = 0; i < text.length;) {
      var c = text.codePointAt(i);
      i += c > 0xffff ? 2 : 1;
      if (c === 10) queue('Enter', 0, 0);
      else if (c === 9) queue('Tab', 0, 0);
      else queue('', c, 0);
    }
  }

  // ---- the sound

  var audio = null, oscillator = null;

  page.muted = function () {
    var box = element('mute');
    return box ? box.checked : false;
  };

  page.openAudio = function () {
    if (audio) return true;
    var AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return false;
    try {
      audio = new AudioContext();
    } catch (e) {
      return false;
    }
    return true;
  };

  page.toneStop = function () {
    if (!oscillator) return;
    try {
      oscillator.stop();
    } catch (e) {
    }
    oscillator.disconnect();
    oscillator = null;
  };

  page.toneStart = function (frequency) {
    page.toneStop();
    if (!audio || page.muted()) return;
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = frequency;
    var gain = audio.createGain();
    gain.gain.value = 0.04;
    oscillator.connect(gain);
    gain.connect(audio.destination);
    oscillator.start();
  };

  page.beep = function (frequency, milliseconds) {
    page.toneStart(frequency);
    if (oscillator) oscillator.stop(audio.currentTime + milliseconds / 1000);
  };

  // ---- the drive

  function say(id, text) {
    var e = element(id);
    if (e) e.textContent = text;
  }

  function filesOf(folder, prefix, out) {
    FS.readdir(folder).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = folder + '/' + name;
      var stat = FS.stat(path);
      if (FS.isDir(stat.mode)) {
        filesOf(path, prefix + name + '/', out);
      } else {
        out.push({name: prefix + name, path: path, size: stat.size, time: stat.mtime.getTime()});
      }
    });
    return out;
  }

  var shownListing = '';

  function showFiles() {
    var list = element('files');
    if (!list) return;
    var files = filesOf(DRIVE, '', []);
    files.sort(function (a, b) {
      return a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
    });
    var listing = JSON.stringify(files);
    if (listing === shownListing) return;
    shownListing = listing;
    list.textContent = '';
    files.forEach(function (f) {
      var item = document.createElement('li');
      var link = document.createElement('a');
      link.href = '#';
      link.textContent = f.name;
      link.title = 'Download ' + f.name;
      link.onclick = function (event) {
        event.preventDefault();
        offer(f.name.replace(/.*\//, ''), FS.readFile(f.path), 'application/octet-stream');
      };
      var size = document.createElement('span');
      size.className = 'size';
      size.textContent = ' ' + f.size + ' bytes ';
      var remove = document.createElement('button');
      remove.textContent = '\u00d7';
      remove.title = 'Remove ' + f.name + ' from the drive';
      remove.onclick = function () {
        FS.unlink(f.path);
        store();
        showFiles();
        remove.blur();
      };
      item.appendChild(link);
      item.appendChild(size);
      item.appendChild(remove);
      list.appendChild(item);
    });
    say('file-count', files.length ? '' : 'The drive is empty.');
  }

  // The drive's files into the browser's storage, after the panel changed
  // them (the program's own saves store themselves as they are made).
  function store() {
    if (!page.kept) return;
    FS.syncfs(false, function (error) {
      say('problem', error ? 'The files could not be stored in this browser: ' + error : '');
    });
  }

  function offer(name, bytes, type) {
    var url = URL.createObjectURL(new Blob([bytes], {type: type}));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () {
      URL.revokeObjectURL(url);
    }, 10000);
  }

  page.downloadAndRemove = function (path) {
    offer(path.replace(/.*\//, ''), FS.readFile(path), 'image/png');
    FS.unlink(path);
  };

  // Files from the user's computer into the drive, under their own names.
  function putIn(fileList) {
    var files = Array.prototype.slice.call(fileList);
    var left = files.length;
    files.forEach(function (file) {
      var reader = new FileReader();
      reader.onload = function () {
        var name = file.name.replace(/[\/\\]/g, '_');
        FS.writeFile(DRIVE + '/' + name, new Uint8Array(reader.result));
        if (--left === 0) {
          store();
          showFiles();
        }
      };
      reader.readAsArrayBuffer(file);
    });
  }

  // Every file of the drive in one ZIP archive (stored, not compressed).
  var crcTable = null;
  function crc32(bytes) {
    if (!crcTable) {
      crcTable = new Uint32Array(256);
      for (var n = 0; n < 256; n++) {
        var c = n;
        for (var k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c;
      }
    }
    var crc = 0xffffffff;
    for (var i = 0; i < bytes.length; i++) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
  }

  function zipOf(files) {
    var parts = [], central = [], offset = 0;
    function header(size) {
      var b = new Uint8Array(size);
      return {bytes: b, view: new DataView(b.buffer)};
    }
    files.forEach(function (f) {
      var data = FS.readFile(f.path);
      var name = new TextEncoder().encode(f.name);
      var crc = crc32(data);
      var local = header(30 + name.length);
      local.view.setUint32(0, 0x04034b50, true);
      local.view.setUint16(4, 20, true);
      local.view.setUint32(14, crc, true);
      local.view.setUint32(18, data.length, true);
      local.view.setUint32(22, data.length, true);
      local.view.setUint16(26, name.length, true);
      local.bytes.set(name, 30);
      var entry = header(46 + name.length);
      entry.view.setUint32(0, 0x02014b50, true);
      entry.view.setUint16(4, 20, true);
      entry.view.setUint16(6, 20, true);
      entry.view.setUint32(16, crc, true);
      entry.view.setUint32(20, data.length, true);
      entry.view.setUint32(24, data.length, true);
      entry.view.setUint16(28, name.length, true);
      entry.view.setUint32(42, offset, true);
      entry.bytes.set(name, 46);
      parts.push(local.bytes, data);
      central.push(entry.bytes);
      offset += local.bytes.length + data.length;
    });
    var size = central.reduce(function (s, b) {
      return s + b.length;
    }, 0);
    var end = header(22);
    end.view.setUint32(0, 0x06054b50, true);
    end.view.setUint16(8, files.length, true);
    end.view.setUint16(10, files.length, true);
    end.view.setUint32(12, size, true);
    end.view.setUint32(16, offset, true);
    return new Blob(parts.concat(central, [end.bytes]), {type: 'application/zip'});
  }

  function downloadAll() {
    var files = filesOf(DRIVE, '', []);
    if (files.length) offer('movilex-drive.zip', zipOf(files), 'application/zip');
  }

  // The examples go into an empty drive, at the first visit.
  function seedExamples() {
    if (FS.readdir(DRIVE).length > 2 || typeof movilexExamples === 'undefined') return;
    FS.mkdir(DRIVE + '/examples');
    Object.keys(movilexExamples).forEach(function (name) {
      var hex = movilexExamples[name];
      var bytes = new Uint8Array(hex.length / 2);
      for (var i = 0; i < bytes.length; i++) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
      FS.writeFile(DRIVE + '/examples/' + name, bytes);
    });
  }

  // Before the program starts: the drive's folder from the browser's
  // storage, or a folder in memory for this visit where the storage cannot
  // be opened (or does not answer).
  function mountDrive() {
    FS.mkdir(DRIVE);
    FS.mkdir('/pictures');
    addRunDependency('movilex-drive');
    var settled = false;
    function settle(kept) {
      if (settled) return;
      settled = true;
      page.kept = kept;
      if (!kept) {
        try {
          FS.unmount(DRIVE);
        } catch (e) {
        }
      }
      seedExamples();
      store();
      FS.chdir(DRIVE);
      say('kept', kept ? 'Your files are kept in this browser (drives A:, B: and C:).' :
                         'Your files are kept only for this visit: this browser\u2019s storage ' +
                         'cannot be opened.');
      removeRunDependency('movilex-drive');
    }
    try {
      if (!window.indexedDB) throw new Error('no IndexedDB');
      FS.mount(IDBFS, {}, DRIVE);
    } catch (e) {
      settle(false);
      return;
    }
    var timer = setTimeout(function () {
      settle(false);
    }, 3000);
    FS.syncfs(true, function (error) {
      clearTimeout(timer);
      settle(!error);
    });
  }

  // #clock=YYYY-MM-DD HH:MM:SS (the blank may be written %20 or T).
  page.clockSetting = function () {
    var m = /(?:^#|&)clock=([^&]*)/.exec(location.hash);
    return m ? decodeURIComponent(m[1]).replace('T', ' ') : '';
  };

  page.programEnded = function (status) {
    page.ended = true;
    page.toneStop();
    say('ended', 'The program has ended' + (status ? ' (status ' + status + ')' : '') +
                     '. Reload the page to start it again.');
  };

  function setUp() {
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    window.addEventListener('paste', onPaste);
    window.addEventListener('resize', fit);
    var input = element('file-input');
    element('put-in').onclick = function () {
      input.click();
      this.blur();
    };
    input.onchange = function () {
      putIn(input.files);
      input.value = '';
    };
    element('download-all').onclick = function () {
      downloadAll();
      this.blur();
    };
    document.addEventListener('dragover', function (event) {
      event.preventDefault();
    });
    document.addEventListener('drop', function (event) {
      event.preventDefault();
      if (event.dataTransfer && event.dataTransfer.files.length) putIn(event.dataTransfer.files);
    });
    var mute = element('mute');
    mute.checked = /(^#|&)mute(&|$)/.test(location.hash);
    mute.onchange = function () {
      if (mute.checked) page.toneStop();
      mute.blur();
    };
    var fill = element('fill');
    fill.onchange = function () {
      document.body.classList.toggle('fill', fill.checked);
      fit();
      fill.blur();
    };
    element('unfill').onclick = function () {
      fill.checked = false;
      fill.onchange();
    };
    fit();
  }

  setUp();
  Module.preRun = (Module.preRun || []).concat([mountDrive]);
  return page;
})();
