// The page's side of the game (linked with --pre-js): its command line, the data folder kept in
// IndexedDB, and the frame rate.

// ---- command line: the packaged assets, the data folder below, and a few options from the query
// string (?--mode&STARTER&--level&1). Only options that cannot reach the stored data pass: a link must
// not make the game read or write anything but its own files.
(function () {
  var args = ['--assets', '/assets', '--data-dir', '/data'];
  var flags = { '--fast': 1, '--touch': 1, '-v': 1, '--verbose': 1 };
  var values = {
    '--scene': /^[A-Za-z0-9_-]{1,64}$/, '--mode': /^[A-Z_]{1,32}$/, '--level': /^[0-9]{1,4}$/,
    '--quality': /^(low|high)$/, '--seed': /^[0-9]{1,20}$/, '--frames': /^[0-9]{1,9}$/,
    '--fixed-dt': /^[0-9.]{1,12}$/, '--assist': /^[a-z0-9=,-]{1,64}$/,
    // Recorded runs from the packaged assets; reports and traces into memory only.
    '--replay': /^\/assets\/replays\/[A-Za-z0-9_.-]{1,64}\.json$/,
    '--report': /^\/tmp\/[A-Za-z0-9_-]{1,64}\.json$/, '--trace': /^\/tmp\/[A-Za-z0-9_-]{1,64}\.jsonl$/
  };
  var query = typeof location !== 'undefined' && location.search.length > 1 ? location.search.slice(1).split('&') : [];
  for (var i = 0; i < query.length; ++i) {
    var name = decodeURIComponent(query[i]);
    if (flags[name]) { args.push(name); continue; }
    var pattern = values[name];
    var value = i + 1 < query.length ? decodeURIComponent(query[i + 1]) : null;
    if (pattern && value !== null && pattern.test(value) && value.indexOf('..') < 0) {
      args.push(name, value);
      ++i;
      continue;
    }
    console.warn('stride: the page ignores the option ' + name);
  }
  Module['arguments'] = args;
})();

// ---- the data folder: IndexedDB behind /data, read before the game starts, written after each save.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('stride-storage');
  FS.syncfs(true, function (error) {
    if (error) console.error('stride: cannot read the saved data: ' + error);
    removeRunDependency('stride-storage');
  });
});

(function () {
  var running = false, again = false;
  Module['strideStoredCount'] = 0;
  // One copy at a time; a request during a copy makes one more follow, so the last write is kept.
  Module['strideSyncStorage'] = function () {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) console.error('stride: cannot store the saved data: ' + error);
      else Module['strideStoredCount']++;
      if (again) { again = false; Module['strideSyncStorage'](); }
    });
  };
  // Everything stored: no copy running or due.
  Module['strideStorageIdle'] = function () { return !running && !again; };
  // A page that is hidden may be closed without another word.
  if (typeof document !== 'undefined')
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden' && Module['calledRun']) Module['strideSyncStorage']();
    });
})();

// ---- frames per second over the last second of animation frames.
(function () {
  var times = [];
  Module['strideFps'] = function () {
    if (times.length < 2) return 0;
    return (times.length - 1) / ((times[times.length - 1] - times[0]) / 1000);
  };
  if (typeof requestAnimationFrame === 'undefined') return;
  function tick(now) {
    times.push(now);
    while (times.length > 2 && now - times[0] > 1000) times.shift();
    requestAnimationFrame(tick);
  }
  requestAnimationFrame(tick);
})();

// ---- for checks from outside the game (tests/web): a text file of the game's memory, e.g. a report.
Module['strideReadText'] = function (path) {
  try { return FS.readFile(path, { encoding: 'utf8' }); } catch (e) { return null; }
};
// The report's fields for the frame just played (app/MainLoop.cpp), or null when no run is on.
Module['strideStatus'] = function () {
  return Module['_stride_page_status'] ? JSON.parse(UTF8ToString(Module['_stride_page_status']())) : null;
};
