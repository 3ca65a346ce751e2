"use strict";
(function () {
  // @@READ_DATA@@
  const summary = readData("summary");
  const run = readData("run") || {};
  const games = readData("games-data");
  // The ways a player goes out by its own move, in the table's order.
  const playerVerdicts = readData("player-verdicts");
  const settings = summary.settings || {};
  // A merge's runs name their players in settings of their own.
  const runPlayers = settings.players || (settings.runs && settings.runs.players) || [];
  // Summaries of earlier versions spelt the verdicts' columns otherwise, and
  // carried the time-outs twice; they read as today's.
  const olderKeys = {
    bad_colour: "bad-colour",
    corner_colour: "corner-colour",
    not_started: "not-started",
    timed_out: "timed-out",
    no_answer: "no-answer",
    timeouts: null,
  };
  const rows = (summary.players || []).map((row) => {
    const read = {};
    for (const [key, value] of Object.entries(row)) {
      const name = key in olderKeys ? olderKeys[key] : key;
      if (name !== null && (key === name || !(name in row))) read[name] = value;
    }
    return read;
  });
  const $ = (id) => document.getElementById(id);
  const cell = (tag, content, className) => {
    const element = document.createElement(tag);
    if (content instanceof Node) element.appendChild(content);
    else element.textContent = content;
    if (className) element.className = className;
    return element;
  };
  const link = (href, content) => {
    const a = document.createElement("a");
    a.href = href;
    a.textContent = content;
    return a;
  };

  // Numbers as the arena's own table prints them (printf's rounding: to
  // the nearest, an exact tie to the even digit).
  function fixed(value, digits) {
    const scale = Math.pow(10, digits);
    const scaled = Math.abs(value) * scale;
    const floor = Math.floor(scaled);
    let whole = scaled - floor === 0.5 ? (floor % 2 === 0 ? floor : floor + 1) : Math.round(scaled);
    let textValue = (whole / scale).toFixed(digits);
    if (value < 0 && whole !== 0) textValue = "-" + textValue;
    return textValue;
  }
  const signed = (value, digits) =>
    (fixed(value, digits).startsWith("-") ? "" : "+") + fixed(value, digits);
  // A rating on the axis: whole, and never "-0".
  function rating(value) {
    const rounded = Math.sign(value) * Math.round(Math.abs(value));
    return (rounded > 0 || rounded === 0 ? "+" : "") + (rounded === 0 ? 0 : rounded);
  }
  // The summary holds ratings to a tenth, already rounded: shown as they
  // are, since rounding them again to whole numbers could come out one off
  // the arena's own table.
  const tenth = (value) => signed(value, 1);
  const interval = (low, high) => "[" + tenth(low) + ", " + tenth(high) + "]";
  function plain(value) {
    if (value === null || value === undefined) return "";
    if (typeof value === "object") return JSON.stringify(value);
    return String(value);
  }
  // "0:07", "12:34", "3:02:09", as the progress bar says it.
  function clock(seconds) {
    const whole = Math.max(0, Math.round(seconds));
    const two = (n) => String(n).padStart(2, "0");
    return whole >= 3600
      ? Math.floor(whole / 3600) + ":" + two(Math.floor(whole / 60) % 60) + ":" + two(whole % 60)
      : Math.floor(whole / 60) + ":" + two(whole % 60);
  }
  // An ISO time as the reader's clock shows it, or the text itself.
  function when(iso) {
    const date = new Date(iso);
    return isNaN(date.getTime()) ? String(iso) : date.toLocaleString();
  }
  const playerHref = (name) => "#player=" + encodeURIComponent(name);
  const gameHref = (game, turn) =>
    "game-" +
    String(game.game).padStart(6, "0") +
    "/replay.html" +
    (turn !== undefined ? "#turn=" + turn : "");
  const hasPage = (game) => game.has_page !== false;

  // ---- What was run, and how far it is -------------------------------------
  const title = run.title || "Arena run";
  $("title").textContent = title;
  document.title = title;
  // ---- Live while the run goes on -----------------------------------------
  // A running arena writes this page again at least every
  // run.rewrite_within_s seconds; the page reloads itself to show the new
  // one, keeping the reader's place (scroll, player, sorting, page of the
  // list, filter) across the reload. A page that was not written again in
  // time belongs to a run that is not running any more: killed, or its
  // machine went down.
  const storage = (() => {
    try {
      return window.sessionStorage;
    } catch (e) {
      return null;
    }
  })();
  const placeKey = "arena-index-place:" + location.pathname;
  const seenKey = "arena-index-seen:" + location.pathname;
  const readStored = (key) => {
    try {
      return JSON.parse((storage && storage.getItem(key)) || "null");
    } catch (e) {
      return null;
    }
  };
  const store = (key, value) => {
    try {
      if (storage) storage.setItem(key, JSON.stringify(value));
    } catch (e) {
      /* full or barred */
    }
  };
  const writtenAt = run.written ? Date.parse(run.written) : NaN;
  const rewriteWithin = typeof run.rewrite_within_s === "number" ? run.rewrite_within_s : 10;
  const staleAfter = 3 * rewriteWithin + 5;
  // Since when, by the reader's own clock, this very page has been seen: a
  // clock that differs from the arena's does not count there.
  const seen = (() => {
    const earlier = readStored(seenKey);
    const since =
      earlier && earlier.written === run.written && typeof earlier.since === "number"
        ? earlier.since
        : Date.now();
    store(seenKey, { written: run.written, since });
    return since;
  })();
  const isRunning = run.state === "running";
  function halted() {
    if (!isRunning) return false;
    const now = Date.now();
    return (
      (now - seen) / 1000 > staleAfter ||
      (!isNaN(writtenAt) && (now - writtenAt) / 1000 > staleAfter + 60)
    );
  }
  function ago(ms) {
    const seconds = Math.max(0, Math.round(ms / 1000));
    if (seconds < 120) return seconds + " s ago";
    if (seconds < 7200) return Math.round(seconds / 60) + " minutes ago";
    if (seconds < 172800) return Math.round(seconds / 3600) + " hours ago";
    return Math.round(seconds / 86400) + " days ago";
  }
  const writtenWords = () =>
    run.written
      ? when(run.written) + (isNaN(writtenAt) ? "" : " (" + ago(Date.now() - writtenAt) + ")")
      : "at an unknown time";

  function drawState() {
    const state = $("state");
    const played = summary.games + " of " + summary.planned + " planned games played";
    const words = {
      running:
        "Running: " +
        played +
        (typeof run.seconds_left === "number"
          ? ", about " + clock(run.seconds_left) + " left"
          : "") +
        ". This page reloads itself as the run goes on; it was written " +
        writtenWords() +
        ".",
      halted:
        "Not running: " +
        played +
        " when this page was written, " +
        writtenWords() +
        ". A running arena writes it again within " +
        rewriteWithin +
        " s, so its run was stopped without finishing (killed, or its machine went down). " +
        "Run the same command again to play what is missing.",
      finished: "Finished: " + played + ".",
      interrupted: "Interrupted: " + played + ".",
      stopped: "Stopped: " + played + "; the run could not go on (its terminal said why).",
      merged:
        "Merged: " +
        summary.games +
        " games from " +
        ((settings.merged || []).length || "several") +
        " files of results.",
    };
    const stateName = halted()
      ? "halted"
      : run.state || (summary.interrupted ? "interrupted" : "finished");
    state.className = stateName;
    state.textContent = words[stateName] || played + ".";
    const facts = [];
    if (run.started) facts.push("started " + when(run.started));
    if (run.written) facts.push("page written " + when(run.written));
    facts.push(games.length + " games listed below");
    if (typeof summary.first_seat_wins === "number")
      facts.push(
        "team 0, the first to move, won " +
          fixed(100 * summary.first_seat_wins, 1) +
          "% of the decisive games",
      );
    $("overview").textContent = facts.join("; ") + ".";
  }
  drawState();

  // Games whose record is not here are listed without a link, and named.
  (function drawMissingRecords() {
    const lacking = games
      .filter((g) => g.has_page === false)
      .map((g) => g.game)
      .sort((a, b) => a - b);
    if (!lacking.length) return;
    const shown = 40;
    const one = lacking.length === 1;
    $("no-records").hidden = false;
    $("no-records").textContent =
      (one ? "1 game has" : lacking.length + " games have") +
      " no record here, so no page of " +
      (one ? "it" : "them") +
      " can be shown: game " +
      lacking.slice(0, shown).join(", game ") +
      (lacking.length > shown ? " and " + (lacking.length - shown) + " more" : "") +
      ". " +
      (one ? "It is" : "They are") +
      " listed without a link; the results count " +
      (one ? "it" : "them") +
      " all the same.";
  })();

  (function drawSettings() {
    for (const player of runPlayers) {
      const line = document.createElement("tr");
      line.appendChild(cell("td", link(playerHref(player.player), player.player), "text"));
      const code = document.createElement("code");
      code.textContent = player.command;
      line.appendChild(cell("td", code, "text"));
      $("players-run").tBodies[0].appendChild(line);
    }
    if (!runPlayers.length) $("players-run").hidden = true;
    const body = $("settings").tBodies[0];
    const said = new Set();
    const add = (label, value) => {
      if (value === undefined || value === null || value === "") return;
      // A merge's own settings and its runs' may say one thing twice.
      const key = label + "\u0000" + (value instanceof Node ? value.textContent : String(value));
      if (said.has(key)) return;
      said.add(key);
      const line = document.createElement("tr");
      line.appendChild(cell("th", label));
      line.appendChild(cell("td", value instanceof Node ? value : String(value)));
      body.appendChild(line);
    };
    const ms = (value) => (value === undefined ? undefined : value + " ms");
    // The keys that it knows it says in words; any other key the settings
    // carry shows as it is, so that nothing that was run goes unsaid.
    const shown = new Set(["players", "runs", "merged"]);
    const say = (object, label, key, format) => {
      shown.add(key);
      if (key in object) add(label, format ? format(object[key], object) : object[key]);
    };
    function describe(object) {
      shown.add("seed");
      say(object, "maps", "maps", (maps, all) =>
        maps.length
          ? "the files " + maps.join(", ") + " in turn"
          : "drawn by the referee's generator: map k seeded with " +
            all.seed +
            " + k (--seed " +
            all.seed +
            ")",
      );
      say(object, "games per pair", "games");
      say(object, "start limit", "start_limit_ms", ms);
      say(object, "move limit", "move_limit_ms", ms);
      say(
        object,
        "standard error kept",
        "stderr_limit",
        (bytes) => bytes + " bytes of each program per game",
      );
      say(
        object,
        "sandbox",
        "sandbox",
        (box) =>
          "yes: " +
          (box.memory_limit_mib !== undefined ? box.memory_limit_mib + " MiB of memory, " : "") +
          (box.cpu_limit_s !== undefined ? box.cpu_limit_s + " s of CPU, " : "") +
          (box.file_limit_mib !== undefined ? "files up to " + box.file_limit_mib + " MiB, " : "") +
          (box.process_limit !== undefined ? box.process_limit + " processes" : ""),
      );
      if (!("sandbox" in object) && "jobs" in object)
        add("sandbox", "no: programs ran with the arena's own rights");
      say(object, "jobs", "jobs");
      say(object, "shard", "shard", (shard) =>
        shard === "1/1" ? "the whole schedule (1/1)" : shard,
      );
      say(object, "version", "version");
      for (const [key, value] of Object.entries(object))
        if (!shown.has(key)) add(key.replace(/_/g, " "), plain(value));
    }
    describe(settings);
    if (settings.merged) add("files merged", settings.merged.join(", "));
    if (settings.runs) describe(settings.runs);
    else if (settings.merged) add("runs", "their settings differ, or none was read");
    add("started", run.started ? when(run.started) : undefined);
  })();

  // ---- Standings ---------------------------------------------------------
  // The columns of the arena's table in its order; then whatever else the
  // rows carry, so that a column added to the summary shows up here too.
  const known = [
    { keys: ["rank"], label: "#" },
    { keys: ["player"], label: "player", text: true, link: true },
    { keys: ["rating"], label: "rating", format: tenth },
    { keys: ["rating_low", "rating_high"], label: "95% interval", format: interval },
    { keys: ["points"], label: "points" },
    { keys: ["games"], label: "games" },
    { keys: ["wins"], label: "wins" },
    { keys: ["draws"], label: "draws" },
    { keys: ["losses"], label: "losses" },
    { keys: ["mean_score"], label: "mean score", format: (v) => fixed(v, 1) },
    { keys: ["mean_margin"], label: "mean margin", format: (v) => signed(v, 1) },
    ...playerVerdicts.map((verdict) => ({ keys: [verdict], label: verdict })),
    { keys: ["median_move_ms"], label: "median ms", format: (v) => fixed(v, 3) },
    { keys: ["worst_move_ms"], label: "worst ms", format: (v) => fixed(v, 3) },
  ];
  // Sums of the columns above, kept in the summary for older readers.
  const hidden = new Set(["player_index", "failures"]);
  const columns = known.filter((column) =>
    rows.some((row) => column.keys.every((key) => key in row)),
  );
  const shownKeys = new Set(hidden);
  columns.forEach((column) => column.keys.forEach((key) => shownKeys.add(key)));
  for (const row of rows)
    for (const key of Object.keys(row))
      if (!shownKeys.has(key)) {
        shownKeys.add(key);
        columns.push({
          keys: [key],
          label: key.replace(/_/g, " "),
          text: rows.some((r) => typeof r[key] === "string"),
        });
      }
  const nearLimit = new Map((summary.near_limit || []).map((near) => [near.player, near]));
  const standingsHead = document.createElement("tr");
  columns.forEach((column) =>
    standingsHead.appendChild(cell("th", column.label, column.text ? "text" : "")),
  );
  $("standings").tHead.appendChild(standingsHead);
  for (const row of rows) {
    const line = document.createElement("tr");
    line.dataset.playerIndex = plain(row.player_index);
    for (const column of columns) {
      const values = column.keys.map((key) => row[key]);
      const present = values.every((value) => value !== undefined && value !== null);
      const content =
        present && column.format ? column.format(...values) : values.map(plain).join(" ");
      const td = cell(
        "td",
        column.link && present ? link(playerHref(content), content) : content,
        (column.text ? "text" : "") +
          (column.keys[0] === "worst_move_ms" && nearLimit.has(row.player) ? " near" : ""),
      );
      td.dataset.keys = column.keys.join(" ");
      td.dataset.values = JSON.stringify(values);
      line.appendChild(td);
    }
    $("standings").tBodies[0].appendChild(line);
  }
  function nearLimitNotes(list, near) {
    list.hidden = near.length === 0;
    for (const player of near)
      list.appendChild(
        cell(
          "li",
          "Near the limit: " +
            player.player +
            "'s worst move took " +
            fixed(player.worst_move_ms, 3) +
            " ms of the " +
            player.move_limit_ms +
            " ms move limit (median " +
            fixed(player.median_move_ms, 3) +
            " ms). Its start-up counts: call an interpreter by its full path, avoid version managers' shims, or compile it.",
        ),
      );
  }
  nearLimitNotes($("near-limit"), summary.near_limit || []);
  $("player-links").textContent = rows.length ? "players: " : "";
  rows.forEach((row, k) => {
    if (k) $("player-links").append(", ");
    $("player-links").appendChild(link(playerHref(row.player), row.player));
  });

  // ---- Ratings chart -----------------------------------------------------
  (function drawRatings() {
    const canvas = $("ratings");
    const rated = rows.filter((row) => typeof row.rating === "number");
    const rowHeight = 28,
      top = 10,
      bottom = 30,
      left = 200,
      right = 30;
    canvas.height = top + bottom + rowHeight * Math.max(1, rated.length);
    const c = canvas.getContext("2d");
    const style = getComputedStyle(document.documentElement);
    const accent = style.getPropertyValue("--accent").trim(),
      muted = style.getPropertyValue("--muted").trim();
    let low = Math.min(0, ...rated.map((row) => row.rating_low ?? row.rating));
    let high = Math.max(0, ...rated.map((row) => row.rating_high ?? row.rating));
    if (high - low < 50) {
      low -= 25;
      high += 25;
    }
    const pad = (high - low) * 0.05;
    low -= pad;
    high += pad;
    const x = (value) => left + ((canvas.width - left - right) * (value - low)) / (high - low);
    c.font = "12px sans-serif";
    // Grid lines at round steps.
    const rawStep = (high - low) / 6;
    const magnitude = Math.pow(10, Math.floor(Math.log10(rawStep)));
    const step = [1, 2, 5, 10].map((m) => m * magnitude).find((s) => s >= rawStep);
    c.textAlign = "center";
    c.textBaseline = "top";
    for (let value = Math.ceil(low / step) * step; value <= high; value += step) {
      const px = Math.round(x(value)) + 0.5;
      c.strokeStyle = value === 0 ? "#888" : "#d5dbe1";
      c.setLineDash(value === 0 ? [4, 3] : []);
      c.beginPath();
      c.moveTo(px, top);
      c.lineTo(px, canvas.height - bottom);
      c.stroke();
      c.fillStyle = muted;
      c.fillText(rating(value), px, canvas.height - bottom + 6);
    }
    c.setLineDash([]);
    rated.forEach((row, k) => {
      const y = top + rowHeight * k + rowHeight / 2;
      c.fillStyle = "#1d232a";
      c.textAlign = "right";
      c.textBaseline = "middle";
      const name = row.player.length > 28 ? row.player.slice(0, 27) + "\u2026" : row.player;
      c.fillText(name, left - 10, y);
      c.strokeStyle = accent;
      c.lineWidth = 2;
      if (typeof row.rating_low === "number" && typeof row.rating_high === "number") {
        c.beginPath();
        c.moveTo(x(row.rating_low), y);
        c.lineTo(x(row.rating_high), y);
        c.moveTo(x(row.rating_low), y - 6);
        c.lineTo(x(row.rating_low), y + 6);
        c.moveTo(x(row.rating_high), y - 6);
        c.lineTo(x(row.rating_high), y + 6);
        c.stroke();
      }
      c.fillStyle = accent;
      c.beginPath();
      c.arc(x(row.rating), y, 5, 0, 2 * Math.PI);
      c.fill();
      c.fillStyle = muted;
      c.textAlign = "left";
      c.fillText(tenth(row.rating), x(row.rating) + 8, y - 10);
    });
  })();

  // ---- Head to head, from the games themselves ----------------------------
  // Per ordered pair: wins, draws, losses and the scores, for the table and
  // for each player's page.
  const names = rows.map((row) => row.player);
  for (const game of games)
    for (const team of game.teams) if (!names.includes(team.player)) names.push(team.player);
  const record = new Map();
  const tally = (a, b) => {
    const key = a + "\u0000" + b;
    if (!record.has(key))
      record.set(key, { games: 0, wins: 0, draws: 0, losses: 0, score: 0, margin: 0 });
    return record.get(key);
  };
  for (const game of games) {
    const winner = game.winner_team;
    for (let team = 0; team < 2; ++team) {
      const own = game.teams[team],
        other = game.teams[1 - team];
      const r = tally(own.player, other.player);
      ++r.games;
      r.score += own.score;
      r.margin += own.score - other.score;
      if (winner === null || winner === undefined) ++r.draws;
      else if (winner === team) ++r.wins;
      else ++r.losses;
    }
  }
  (function headToHead() {
    const head = document.createElement("tr");
    head.appendChild(cell("th", "", "text"));
    names.forEach((name) => head.appendChild(cell("th", name)));
    $("head-to-head").tHead.appendChild(head);
    for (const a of names) {
      const line = document.createElement("tr");
      line.appendChild(cell("th", a, "text"));
      for (const b of names) {
        if (a === b) {
          line.appendChild(cell("td", "\u2014", "self"));
          continue;
        }
        const r = record.get(a + "\u0000" + b);
        const td = cell("td", r ? r.wins + "\u2013" + r.draws + "\u2013" + r.losses : "");
        if (r)
          td.title =
            a +
            " against " +
            b +
            ": " +
            r.wins +
            " won, " +
            r.draws +
            " drawn, " +
            r.losses +
            " lost";
        line.appendChild(td);
      }
      $("head-to-head").tBodies[0].appendChild(line);
    }
  })();

  // ---- Paired statistics and the SPRT, when the summary has them ----------
  (function drawPairs() {
    const order = new Map(names.map((name, k) => [name, k]));
    // One row per pair, from the side of the player ranked higher.
    const pairs = (summary.head_to_head || []).filter(
      (meeting) =>
        Array.isArray(meeting.pairs) &&
        (order.get(meeting.player) ?? 0) < (order.get(meeting.opponent) ?? 0),
    );
    if (!pairs.length) return;
    $("pairs-block").hidden = false;
    $("pairs-link").hidden = false;
    const pairInterval = (m) =>
      typeof m.pair_elo_low === "number" && typeof m.pair_elo_high === "number"
        ? interval(m.pair_elo_low, m.pair_elo_high)
        : "";
    for (const meeting of pairs) {
      const counts = meeting.pairs.slice(0, 5).map((n) => Number(n) || 0);
      const total = counts.reduce((a, b) => a + b, 0);
      const peak = Math.max(1, ...counts);
      const bars = document.createElement("span");
      bars.className = "pentanomial";
      const outcomes = ["0", "\u00BD", "1", "1\u00BD", "2"];
      counts.forEach((count, k) => {
        const bar = document.createElement("span");
        bar.style.height = Math.max(1, Math.round((40 * count) / peak)) + "px";
        if (!count) bar.className = "none";
        bar.title =
          count + " of " + total + " maps gave " + meeting.player + " " + outcomes[k] + " points";
        bars.appendChild(bar);
      });
      const line = document.createElement("tr");
      line.appendChild(cell("td", link(playerHref(meeting.player), meeting.player), "text"));
      line.appendChild(cell("td", link(playerHref(meeting.opponent), meeting.opponent), "text"));
      line.appendChild(cell("td", String(total)));
      line.appendChild(cell("td", bars, "text"));
      line.appendChild(cell("td", counts.join(" \u00B7 ")));
      line.appendChild(
        cell("td", typeof meeting.pair_elo === "number" ? tenth(meeting.pair_elo) : "\u2014"),
      );
      line.appendChild(cell("td", pairInterval(meeting)));
      $("pairs").tBodies[0].appendChild(line);
    }
  })();

  (function drawSprt() {
    const sprt = summary.sprt;
    if (!sprt || typeof sprt !== "object") return;
    $("sprt-block").hidden = false;
    $("sprt-link").hidden = false;
    const num = (v, d) => (typeof v === "number" ? fixed(v, d) : "?");
    const decision = {
      H1: "accepted H1: " + sprt.player + " is the stronger by at least elo1",
      H0: "accepted H0: " + sprt.player + " is not stronger by elo1",
      none: "no decision yet",
    };
    $("sprt-text").textContent =
      sprt.player +
      " against " +
      sprt.opponent +
      ": H0 elo " +
      num(sprt.elo0, 1) +
      ", H1 elo " +
      num(sprt.elo1, 1) +
      ", \u03B1 " +
      num(sprt.alpha, 3) +
      ", \u03B2 " +
      num(sprt.beta, 3) +
      ". The log-likelihood ratio is " +
      num(sprt.llr, 3) +
      " after " +
      sprt.pairs +
      " pairs, between the bounds " +
      num(sprt.lower, 3) +
      " and " +
      num(sprt.upper, 3) +
      ": " +
      (decision[sprt.decision] || sprt.decision) +
      ".";
    const history = Array.isArray(sprt.llr_history)
      ? sprt.llr_history.filter((v) => typeof v === "number")
      : [];
    const canvas = $("sprt-plot");
    const c = canvas.getContext("2d");
    const style = getComputedStyle(document.documentElement);
    const accent = style.getPropertyValue("--accent").trim(),
      out = style.getPropertyValue("--out").trim();
    const box = { left: 50, right: 20, top: 12, bottom: 28 };
    const lower = typeof sprt.lower === "number" ? sprt.lower : -3,
      upper = typeof sprt.upper === "number" ? sprt.upper : 3;
    const low = Math.min(lower, ...history) * 1.1,
      high = Math.max(upper, ...history) * 1.1;
    const x = (k) =>
      box.left +
      (canvas.width - box.left - box.right) * (history.length > 1 ? k / (history.length - 1) : 0.5);
    const y = (v) => box.top + ((canvas.height - box.top - box.bottom) * (high - v)) / (high - low);
    c.font = "11px sans-serif";
    c.fillStyle = "#5b6570";
    c.textBaseline = "middle";
    c.textAlign = "right";
    for (const [value, label, colour] of [
      [upper, "H1 " + num(upper, 2), accent],
      [0, "0", "#d5dbe1"],
      [lower, "H0 " + num(lower, 2), out],
    ]) {
      c.strokeStyle = colour;
      c.setLineDash(value === 0 ? [] : [5, 4]);
      c.beginPath();
      c.moveTo(box.left, y(value));
      c.lineTo(canvas.width - box.right, y(value));
      c.stroke();
      c.fillText(label, box.left - 4, y(value));
    }
    c.setLineDash([]);
    c.textAlign = "center";
    c.textBaseline = "top";
    c.fillText(history.length + " pairs", canvas.width / 2, canvas.height - box.bottom + 8);
    if (history.length) {
      c.strokeStyle = "#1d232a";
      c.lineWidth = 2;
      c.beginPath();
      history.forEach((v, k) => (k ? c.lineTo(x(k), y(v)) : c.moveTo(x(k), y(v))));
      c.stroke();
    }
  })();

  // ---- The games ----------------------------------------------------------
  const pageSize = 500;
  // A team's verdict with the colour it named, if any.
  const outName = (team) =>
    team.out_reason + (team.out_value !== undefined ? " (" + team.out_value + ")" : "");
  const reason = (team) =>
    team.out_reason === "none" ? "" : outName(team) + " at #" + team.out_turn;
  const mapText = (game) =>
    "map " + game.map + (game.seed !== undefined ? ", seed " + game.seed : ", " + game.map_file);
  const resultText = (game) =>
    game.winner_team === null || game.winner_team === undefined
      ? "draw"
      : game.winner + " (team " + game.winner_team + ")";
  const gameColumns = [
    {
      label: "game",
      key: (g) => g.game,
      show: (g) => (hasPage(g) ? link(gameHref(g), "#" + g.game) : "#" + g.game),
    },
    { label: "team 0", text: true, key: (g) => g.teams[0].player },
    { label: "team 1", text: true, key: (g) => g.teams[1].player },
    { label: "map", text: true, key: (g) => g.map, show: mapText },
    {
      label: "scores",
      key: (g) => g.scores[0] - g.scores[1],
      show: (g) => g.scores[0] + " : " + g.scores[1],
    },
    { label: "result", text: true, key: resultText },
    { label: "team 0 out", text: true, key: (g) => reason(g.teams[0]) },
    { label: "team 1 out", text: true, key: (g) => reason(g.teams[1]) },
    { label: "turns", key: (g) => g.turns },
  ];

  // A sortable, filtered list of games in pages of `pageSize`.
  function gameList(table, controls, selected) {
    let order = { column: 0, up: true };
    let page = 0;
    const head = document.createElement("tr");
    gameColumns.forEach((column, k) => {
      const th = cell("th", column.label, "sortable" + (column.text ? " text" : ""));
      th.addEventListener("click", () => {
        order = { column: k, up: order.column === k ? !order.up : true };
        page = 0;
        render();
      });
      head.appendChild(th);
    });
    table.tHead.appendChild(head);
    function render() {
      const column = gameColumns[order.column];
      const listed = games.filter(selected());
      listed.sort((a, b) => {
        const x = column.key(a),
          y = column.key(b);
        const by =
          typeof x === "number" && typeof y === "number"
            ? x - y
            : String(x).localeCompare(String(y));
        return (order.up ? by : -by) || a.game - b.game;
      });
      const pages = Math.max(1, Math.ceil(listed.length / pageSize));
      page = Math.max(0, Math.min(pages - 1, page));
      const body = document.createElement("tbody");
      for (const game of listed.slice(page * pageSize, (page + 1) * pageSize)) {
        const line = document.createElement("tr");
        line.dataset.game = String(game.game);
        for (const c of gameColumns)
          line.appendChild(
            cell("td", c.show ? c.show(game) : String(c.key(game)), c.text ? "text" : "number"),
          );
        body.appendChild(line);
      }
      table.replaceChild(body, table.tBodies[0]);
      Array.from(head.children).forEach((th, k) => {
        if (k === order.column) th.dataset.order = order.up ? "up" : "down";
        else delete th.dataset.order;
      });
      if (controls) {
        controls.shown.textContent =
          listed.length === 0
            ? "no games"
            : "games " +
              (page * pageSize + 1) +
              " to " +
              Math.min(listed.length, (page + 1) * pageSize) +
              " of " +
              listed.length;
        controls.previous.disabled = page === 0;
        controls.next.disabled = page >= pages - 1;
      }
    }
    if (controls) {
      controls.previous.addEventListener("click", () => {
        --page;
        render();
      });
      controls.next.addEventListener("click", () => {
        ++page;
        render();
      });
    }
    render();
    return {
      render,
      place: () => ({ column: order.column, up: order.up, page }),
      restore(place) {
        if (!place) return;
        if (
          Number.isInteger(place.column) &&
          place.column >= 0 &&
          place.column < gameColumns.length
        )
          order = { column: place.column, up: place.up !== false };
        if (Number.isInteger(place.page)) page = place.page;
        render();
      },
    };
  }
  const allGames = gameList(
    $("games"),
    { shown: $("shown"), previous: $("previous"), next: $("next") },
    () => {
      const needle = $("filter").value.trim().toLowerCase();
      return (g) => !needle || g.teams.some((t) => t.player.toLowerCase().includes(needle));
    },
  );
  let typedAt = 0;
  $("filter").addEventListener("input", () => {
    typedAt = Date.now();
    allGames.render();
  });

  // ---- A player's own page: index.html#player=NAME --------------------------
  let viewed = null;
  const playerGames = gameList(
    $("player-games"),
    null,
    () => (g) => g.teams.some((t) => t.player === viewed),
  );
  const playerOf = (hash) => {
    const match = /^#player=(.*)$/.exec(hash);
    if (!match) return null;
    try {
      return decodeURIComponent(match[1]);
    } catch (e) {
      return null;
    }
  };
  function showPlayer(name) {
    viewed = name;
    const row = rows.find((r) => r.player === name) || {};
    $("player-title").textContent = "Player " + name;
    document.title = name + " \u2014 " + title;
    const command = (runPlayers.find((p) => p.player === name) || {}).command;
    const facts = [];
    if (row.rank !== undefined) facts.push("rank " + row.rank + " of " + rows.length);
    if (typeof row.rating === "number")
      facts.push(
        "rating " +
          tenth(row.rating) +
          (typeof row.rating_low === "number"
            ? " " + interval(row.rating_low, row.rating_high)
            : ""),
      );
    if (row.points !== undefined) facts.push(row.points + " points");
    if (row.games !== undefined)
      facts.push(
        row.games +
          " games: " +
          row.wins +
          " won, " +
          row.draws +
          " drawn, " +
          row.losses +
          " lost",
      );
    if (typeof row.median_move_ms === "number")
      facts.push(
        "moves of median " +
          fixed(row.median_move_ms, 3) +
          " ms, at worst " +
          fixed(row.worst_move_ms, 3) +
          " ms",
      );
    const line = $("player-line");
    line.textContent = facts.length ? facts.join("; ") + "." : "";
    if (command !== undefined) {
      const code = document.createElement("code");
      code.textContent = command;
      const commandLine = document.createElement("div");
      commandLine.append("Its command: ");
      commandLine.appendChild(code);
      line.appendChild(commandLine);
    }
    const near = $("player-near");
    near.textContent = "";
    nearLimitNotes(
      near,
      (summary.near_limit || []).filter((p) => p.player === name),
    );

    const opponents = $("opponents").tBodies[0];
    opponents.textContent = "";
    for (const other of names) {
      const r = record.get(name + "\u0000" + other);
      if (!r) continue;
      const line = document.createElement("tr");
      line.appendChild(cell("td", link(playerHref(other), other), "text"));
      for (const value of [
        r.games,
        r.wins,
        r.draws,
        r.losses,
        fixed(r.score / r.games, 1),
        signed(r.margin / r.games, 1),
      ])
        line.appendChild(cell("td", String(value)));
      opponents.appendChild(line);
    }

    // Each way it went out by its own move, with what its program did and
    // said last: alike failures once, with a link to each turn it happened.
    const failures = $("failures");
    failures.textContent = "";
    const own = new Set(playerVerdicts);
    const kinds = new Map();
    for (const game of [...games].sort((a, b) => a.game - b.game))
      game.teams.forEach((team, seat) => {
        if (team.player !== name || !own.has(team.out_reason)) return;
        const short = team.out_reason.replace(/-/g, " ");
        const words = !team.out_words
          ? outName(team)
          : team.out_words.startsWith(short + ":")
            ? team.out_words
            : team.out_reason + ": " + team.out_words;
        const key = words + "\u0000" + (team.stderr_tail || "");
        if (!kinds.has(key)) kinds.set(key, { words, tail: team.stderr_tail, turns: [] });
        kinds.get(key).turns.push({ game, seat, turn: team.out_turn });
      });
    for (const kind of kinds.values()) {
      const item = document.createElement("li");
      const count = kind.turns.length;
      item.append(kind.words + (count > 1 ? " (" + count + " times)" : "") + ": ");
      const linked = 20;
      kind.turns.slice(0, linked).forEach((at, k) => {
        if (k) item.append(", ");
        const where = "game " + at.game.game + " turn #" + at.turn;
        item.appendChild(
          hasPage(at.game) ? link(gameHref(at.game, at.turn), where) : cell("span", where),
        );
      });
      if (count > linked)
        item.append(
          " and " + (count - linked) + " more (the list of its games below has them all)",
        );
      if (kind.tail) {
        const pre = document.createElement("pre");
        pre.className = "stream";
        pre.textContent = kind.tail;
        item.appendChild(pre);
      }
      failures.appendChild(item);
    }
    $("no-failures").hidden = failures.children.length > 0;
    playerGames.render();
  }
  function route() {
    const name = playerOf(location.hash);
    const player = name !== null && names.includes(name);
    $("run-view").hidden = player;
    $("player-view").hidden = !player;
    if (player) {
      showPlayer(name);
      window.scrollTo(0, 0);
    } else document.title = title;
  }
  window.addEventListener("hashchange", route);
  route();

  // The reader's place as the reload before this load left it.
  (function restorePlace() {
    const place = readStored(placeKey);
    if (storage) storage.removeItem(placeKey);
    if (!place || place.hash !== location.hash) return;
    if (typeof place.filter === "string") $("filter").value = place.filter;
    allGames.restore(place.games);
    playerGames.restore(place.playerGames);
    if (place.focus === "filter") $("filter").focus();
    window.scrollTo(Number(place.x) || 0, Number(place.y) || 0);
  })();

  function reload() {
    // Not while the reader types a filter, nor for a page no one looks at.
    if (document.hidden || Date.now() - typedAt < 3000) {
      setTimeout(reload, 1000);
      return;
    }
    store(placeKey, {
      hash: location.hash,
      x: window.scrollX,
      y: window.scrollY,
      filter: $("filter").value,
      focus: document.activeElement ? document.activeElement.id : "",
      games: allGames.place(),
      playerGames: playerGames.place(),
    });
    location.reload();
  }
  if (isRunning) {
    // The state line tells the time since the page was written, and that
    // the run is not running once the page is overdue; a run taken up
    // again writes a new page, which a slower reload still finds.
    setInterval(drawState, 1000);
    setTimeout(
      reload,
      (halted() ? Math.min(30, Math.max(5, 3 * rewriteWithin)) : Math.min(5, rewriteWithin)) * 1000,
    );
  }
})();
