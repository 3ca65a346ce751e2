"use strict";
(function () {
  const ROWS = 41,
    COLUMNS = 45,
    CELLS = ROWS * COLUMNS,
    CELL = 15;
  // @@READ_DATA@@
  const replay = readData("replay");
  const turns = replay.turns;
  const result = replay.result;
  const last = turns.length - 1;
  const style = getComputedStyle(document.documentElement);
  const cellColour = [];
  for (let colour = 1; colour <= 6; ++colour)
    cellColour[colour] = style.getPropertyValue("--cell-" + colour).trim();
  const background = style.getPropertyValue("--cell-background").trim();
  const teamColour = [
    style.getPropertyValue("--team-0").trim(),
    style.getPropertyValue("--team-1").trim(),
  ];

  const $ = (id) => document.getElementById(id);
  const text = (element, value) => {
    element.textContent = value;
  };

  // ---- The rules, as the referee applies them ----------------------------

  // The cells beside `cell` along a side: regions are 4-connected.
  function neighbours(cell) {
    const row = (cell / COLUMNS) | 0,
      column = cell % COLUMNS;
    const next = [];
    if (row > 0) next.push(cell - COLUMNS);
    if (row < ROWS - 1) next.push(cell + COLUMNS);
    if (column > 0) next.push(cell - 1);
    if (column < COLUMNS - 1) next.push(cell + 1);
    return next;
  }

  // Floods the region of cell `at` with `colour`.
  function recolour(field, at, colour) {
    const from = field[at];
    if (from === colour) return;
    const stack = [at];
    field[at] = colour;
    while (stack.length) {
      const cell = stack.pop();
      for (const n of neighbours(cell))
        if (field[n] === from) {
          field[n] = colour;
          stack.push(n);
        }
    }
  }

  function regionSize(field, at, seen) {
    if (seen[at]) return 0;
    const colour = field[at];
    const stack = [at];
    seen[at] = 1;
    let size = 0;
    while (stack.length) {
      const cell = stack.pop();
      ++size;
      for (const n of neighbours(cell))
        if (!seen[n] && field[n] === colour) {
          seen[n] = 1;
          stack.push(n);
        }
    }
    return size;
  }

  // Team 0's region is counted first; a cell is never counted twice.
  function territories(field) {
    const seen = new Uint8Array(CELLS);
    const first = regionSize(field, 0, seen);
    return [first, regionSize(field, CELLS - 1, seen)];
  }

  // Team 1 names its colour on the field turned by 180 degrees, where its
  // corner is the top-left cell; on the field as stored that is the region
  // of the bottom-right cell. A colour outside 1..6 or of either corner
  // takes the team out without changing the field.
  function play(field, turn) {
    const colour = turn.colour;
    if (!turn.played || !(colour >= 1 && colour <= 6)) return;
    if (colour === field[0] || colour === field[CELLS - 1]) return;
    recolour(field, turn.team === 0 ? 0 : CELLS - 1, colour);
  }

  // fields[k] is the field after k turns: fields[0] the start.
  const fields = [new Uint8Array(CELLS)];
  for (let row = 0; row < ROWS; ++row)
    for (let column = 0; column < COLUMNS; ++column)
      fields[0][row * COLUMNS + column] = replay.field[row].charCodeAt(column) - 48;
  let mismatch = -1;
  for (let k = 0; k < turns.length; ++k) {
    const field = fields[k].slice();
    play(field, turns[k]);
    fields.push(field);
    const scores = territories(field);
    if (mismatch < 0 && (scores[0] !== turns[k].scores[0] || scores[1] !== turns[k].scores[1]))
      mismatch = k;
  }
  const startScores = territories(fields[0]);
  if (mismatch >= 0) {
    $("check").hidden = false;
    text(
      $("check"),
      "This replay does not agree with the rules: the field after turn #" +
        mismatch +
        " gives other scores than the ones recorded. The scores shown are the recorded ones.",
    );
  }

  // ---- Words ---------------------------------------------------------------

  const player = (team) => result.teams[team].player;
  // The verdicts' words as the arena and the window say them. A rejected
  // colour changes nothing, so the field after the turn still holds the
  // corners that the team was judged against.
  const verdictWords = JSON.parse($("verdict-words").textContent);
  function reasonWords(out) {
    // The arena's own words for a team that went out by its own move, with
    // what its program did; older replays carry none.
    if (out.words) return out.words;
    const words = verdictWords[out.reason];
    if (words === undefined) return out.reason;
    const field = fields[out.position + 1];
    const own = field && out.value === field[out.team === 0 ? 0 : CELLS - 1];
    return words
      .replace("%1", String(out.value))
      .replace("%2", verdictWords[own ? "%own" : "%other"]);
  }
  // Where and why each team went out, from the turns themselves.
  const outs = [];
  turns.forEach((turn) =>
    turn.out.forEach((out) => outs.push({ turn: turn.turn, index: outs.length, ...out })),
  );
  const outOf = [null, null];
  outs.forEach((out, k) => {
    outs[k].position = turns.findIndex((t) => t.turn === out.turn);
    outOf[out.team] = outs[k];
  });

  function swatch(colour) {
    const span = document.createElement("span");
    span.className = "swatch";
    if (cellColour[colour]) span.style.background = cellColour[colour];
    else span.style.borderStyle = "dashed";
    return span;
  }

  function formatMs(ms) {
    return ms === undefined ? "" : ms.toFixed(3);
  }

  // Teams whose player is a program: only they have a standard error.
  const isProgram = [0, 1].map((team) => Array.isArray(result.teams[team].cpu_ms));
  // The last lines of a turn's standard error that hold anything.
  function lastLines(textValue, count) {
    const lines = (textValue || "").split("\n").filter((line) => line.trim() !== "");
    return lines.slice(-count).join("\n");
  }
  function stream(textValue) {
    const pre = document.createElement("pre");
    pre.className = "stream";
    pre.textContent = textValue;
    return pre;
  }
  // How a program's turn ended, as its launcher saw it.
  function programFacts(turn) {
    const facts = [];
    if (turn.signal !== undefined) facts.push("ended by " + turn.signal);
    else if (turn.exit_status !== undefined) facts.push("exit status " + turn.exit_status);
    if (turn.output_bytes !== undefined)
      facts.push(turn.output_bytes + " bytes to standard output");
    if (turn.cpu_ms !== undefined) facts.push(turn.cpu_ms.toFixed(3) + " ms of CPU");
    return facts.join(", ");
  }

  // ---- The review: what each judged move cost --------------------------------

  // replay.review.teams[team] lists every move of a program that the review
  // judged, the costliest first; the page marks the three costliest of each
  // team that cost a cell or more.
  const judgedAt = new Map();
  const costliest = [[], []];
  const reviewTeams =
    replay.review && Array.isArray(replay.review.teams) ? replay.review.teams : [];
  reviewTeams.forEach((moves, team) => {
    if (team > 1 || !Array.isArray(moves)) return;
    for (const judged of moves) {
      const k = turns.findIndex((t) => t.turn === judged.turn);
      if (k < 0) continue;
      const entry = { ...judged, team, position: k, rank: 0 };
      if (costliest[team].length < 3 && Math.round(judged.loss) >= 1) {
        entry.rank = costliest[team].length + 1;
        costliest[team].push(entry);
      }
      judgedAt.set(k, entry);
    }
  });
  // As the arena says it: "played 4; 2 was better by 35 cells".
  function judgedWords(judged) {
    const played = "played " + judged.played;
    if (judged.best === judged.played || !(judged.loss > 0)) return played + ", the best";
    const cells = Math.round(judged.loss);
    return (
      played +
      "; " +
      judged.best +
      " was better by " +
      (cells === 0 ? "less than a cell" : cells === 1 ? "1 cell" : cells + " cells")
    );
  }
  const costlyLabel = (judged) => "costliest move " + judged.rank + " of team " + judged.team;

  // ---- Links to the run, the neighbours and the records ----------------------

  const links = readData("links-data") || {};
  (function drawLinks() {
    const nav = $("links");
    const add = (label, href, title) => {
      const link = document.createElement("a");
      link.textContent = label;
      if (href) link.href = href;
      else {
        link.setAttribute("aria-disabled", "true");
        link.title = title || "";
      }
      nav.appendChild(link);
    };
    add("\u2191 all games of the run", links.index, "no index page");
    add(
      links.previous ? "\u25C0 game " + links.previous_game : "\u25C0 no earlier game",
      links.previous,
      "the run's first game",
    );
    add(
      links.next ? "game " + links.next_game + " \u25B6" : "no later game \u25B6",
      links.next,
      "the run's last game",
    );
    if (links.replay) add("replay.json", links.replay);
    (links.stderr || []).forEach((href, team) => {
      if (href) add("team " + team + "'s standard error", href);
    });
  })();

  // ---- The static parts ----------------------------------------------------

  document.title = "Game " + result.game + ": " + player(0) + " vs " + player(1);
  text($("title"), "Game " + result.game);
  // One count of turns everywhere: the header, the slider's label and the
  // list all count the same turns, numbered from #0 as in the trace.
  const turnRange = turns.length ? " (#" + turns[0].turn + " to #" + turns[last].turn + ")" : "";
  text(
    $("map"),
    "map " +
      result.map +
      ", " +
      (result.seed !== undefined ? "drawn with seed " + result.seed : "file " + result.map_file) +
      ", " +
      turns.length +
      (turns.length === 1 ? " turn" : " turns") +
      turnRange,
  );
  for (let team = 0; team < 2; ++team) text($("name-" + team), player(team));

  const outList = $("outs");
  for (const out of outs) {
    const item = document.createElement("li");
    item.className = "out";
    item.textContent =
      "Turn #" +
      out.turn +
      ": team " +
      out.team +
      " (" +
      player(out.team) +
      ") went out: " +
      reasonWords(out) +
      ".";
    outList.appendChild(item);
  }

  // The costliest moves, each a way to its turn.
  const reviewBox = $("review");
  if (replay.review) {
    reviewBox.hidden = false;
    const heading = document.createElement("div");
    heading.textContent =
      "The costliest moves, as deep's search judges them at depth " + replay.review.depth + ":";
    reviewBox.appendChild(heading);
    for (let team = 0; team < 2; ++team) {
      if (!Array.isArray(reviewTeams[team]) || reviewTeams[team].length === 0) continue;
      const title = document.createElement("div");
      title.className = "team-" + team;
      title.textContent =
        "team " +
        team +
        " (" +
        player(team) +
        ")" +
        (costliest[team].length ? "" : ": no move of " + reviewTeams[team].length + " cost a cell");
      reviewBox.appendChild(title);
      if (!costliest[team].length) continue;
      const list = document.createElement("ol");
      for (const judged of costliest[team]) {
        const item = document.createElement("li");
        const go = document.createElement("button");
        go.id = "costly-" + team + "-" + judged.rank;
        go.textContent = "turn #" + judged.turn + ": " + judgedWords(judged);
        go.addEventListener("click", () => {
          pause();
          show(judged.position);
        });
        item.appendChild(go);
        list.appendChild(item);
      }
      reviewBox.appendChild(list);
    }
  }
  // Under the slider, where its thumb stands at each of those turns: team
  // 0's in the upper row, team 1's in the lower.
  const sliderMarks = $("slider-marks");
  sliderMarks.hidden = !costliest[0].length && !costliest[1].length;
  function placeSliderMarks() {
    sliderMarks.textContent = "";
    const box = $("slider").getBoundingClientRect(),
      own = sliderMarks.getBoundingClientRect();
    const thumb = 16;
    for (let team = 0; team < 2; ++team)
      for (const judged of costliest[team]) {
        const mark = document.createElement("button");
        mark.className = "team-" + team;
        mark.id = "slider-mark-" + team + "-" + judged.rank;
        mark.textContent = String(judged.rank);
        mark.title =
          "turn #" + judged.turn + ", " + costlyLabel(judged) + ": " + judgedWords(judged);
        const share = (judged.position + 1) / Math.max(1, turns.length);
        mark.style.left = box.left - own.left + thumb / 2 + share * (box.width - thumb) + "px";
        mark.addEventListener("click", () => {
          pause();
          show(judged.position);
        });
        sliderMarks.appendChild(mark);
      }
  }

  const rows = [];
  const moves = $("moves");
  turns.forEach((turn, k) => {
    const row = document.createElement("tr");
    const cells = [];
    for (let i = 0; i < 6; ++i) {
      cells.push(document.createElement("td"));
      row.appendChild(cells[i]);
    }
    cells[0].textContent = "#" + turn.turn;
    cells[1].className = "text team-" + turn.team;
    cells[1].textContent = "team " + turn.team;
    cells[2].className = "text";
    if (turn.played) {
      cells[2].appendChild(swatch(turn.colour));
      cells[2].append(String(turn.colour));
    } else cells[2].textContent = "passes";
    cells[3].textContent = formatMs(turn.ms);
    cells[4].textContent = turn.scores[0] + " : " + turn.scores[1];
    cells[5].className = "text out";
    cells[5].textContent = turn.out.map((out) => "team " + out.team + " " + out.reason).join(", ");
    row.addEventListener("click", () => {
      pause();
      show(k);
    });
    moves.appendChild(row);
    rows.push(row);
  });

  // ---- Drawing ---------------------------------------------------------------

  const fieldCanvas = $("field");
  const fieldContext = fieldCanvas.getContext("2d");
  // As the window does it: a white picture, each cell a 15 x 15 square over
  // it, so that the half-transparent colours show the same.
  function drawField(field) {
    fieldContext.globalCompositeOperation = "source-over";
    fieldContext.fillStyle = background;
    fieldContext.fillRect(0, 0, fieldCanvas.width, fieldCanvas.height);
    for (let row = 0; row < ROWS; ++row)
      for (let column = 0; column < COLUMNS; ++column) {
        fieldContext.fillStyle = cellColour[field[row * COLUMNS + column]] || background;
        fieldContext.fillRect(column * CELL, row * CELL, CELL, CELL);
      }
  }
  // A program marks a cell of the field as it was given it: team 1's is
  // turned by 180 degrees, so its (row, column) is (40 - row, 44 - column)
  // here. A ring of black and white shows on every colour.
  function markedCells(turn) {
    if (!turn || !Array.isArray(turn.marks)) return [];
    return turn.marks
      .filter((m) => Array.isArray(m) && m[0] >= 0 && m[0] < ROWS && m[1] >= 0 && m[1] < COLUMNS)
      .map((m) => (turn.team === 1 ? [ROWS - 1 - m[0], COLUMNS - 1 - m[1]] : [m[0], m[1]]));
  }
  function drawMarks(turn) {
    const c = fieldContext;
    for (const [row, column] of markedCells(turn)) {
      const x = column * CELL,
        y = row * CELL;
      c.lineWidth = 3;
      c.strokeStyle = "#000";
      c.strokeRect(x + 1.5, y + 1.5, CELL - 3, CELL - 3);
      c.lineWidth = 1;
      c.strokeStyle = "#fff";
      c.strokeRect(x + 3.5, y + 3.5, CELL - 7, CELL - 7);
    }
  }

  const chart = $("chart");
  const chartContext = chart.getContext("2d");
  const chartBox = { left: 44, right: 12, top: 12, bottom: 26 };
  const peak = Math.max(
    10,
    startScores[0],
    startScores[1],
    ...turns.map((t) => Math.max(t.scores[0], t.scores[1])),
  );
  const chartTop = Math.ceil(peak / 100) * 100;
  const chartX = (k) =>
    chartBox.left +
    (chart.width - chartBox.left - chartBox.right) * (turns.length ? (k + 1) / turns.length : 0);
  const chartY = (score) =>
    chart.height -
    chartBox.bottom -
    ((chart.height - chartBox.top - chartBox.bottom) * score) / chartTop;

  function drawChart(position) {
    const c = chartContext;
    c.clearRect(0, 0, chart.width, chart.height);
    c.font = "11px sans-serif";
    c.lineWidth = 1;
    c.strokeStyle = "#d5dbe1";
    c.fillStyle = "#5b6570";
    c.textAlign = "right";
    c.textBaseline = "middle";
    for (let step = 0; step <= 4; ++step) {
      const score = (chartTop * step) / 4,
        y = Math.round(chartY(score)) + 0.5;
      c.beginPath();
      c.moveTo(chartBox.left, y);
      c.lineTo(chart.width - chartBox.right, y);
      c.stroke();
      c.fillText(String(score), chartBox.left - 4, y);
    }
    c.textAlign = "center";
    c.textBaseline = "top";
    // About ten labels, at round turn numbers.
    const steps = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000];
    const tickEvery = steps.find((step) => step * 10 >= turns.length) || 10000;
    for (let k = 0; k < turns.length; k += tickEvery)
      c.fillText("#" + turns[k].turn, chartX(k), chart.height - chartBox.bottom + 6);
    // The current position.
    c.strokeStyle = "#888";
    const x = Math.round(chartX(position)) + 0.5;
    c.beginPath();
    c.moveTo(x, chartBox.top);
    c.lineTo(x, chart.height - chartBox.bottom);
    c.stroke();
    for (let team = 0; team < 2; ++team) {
      c.strokeStyle = teamColour[team];
      c.lineWidth = 2;
      c.beginPath();
      c.moveTo(chartX(-1), chartY(startScores[team]));
      turns.forEach((turn, k) => c.lineTo(chartX(k), chartY(turn.scores[team])));
      c.stroke();
    }
    // A mark where a team went out: a cross on its line and the reason's
    // short name beside it.
    c.lineWidth = 2;
    c.textBaseline = "bottom";
    for (const out of outs) {
      const px = chartX(out.position),
        py = chartY(turns[out.position].scores[out.team]);
      c.strokeStyle = c.fillStyle = teamColour[out.team];
      c.beginPath();
      c.moveTo(px - 5, py - 5);
      c.lineTo(px + 5, py + 5);
      c.moveTo(px - 5, py + 5);
      c.lineTo(px + 5, py - 5);
      c.stroke();
      // Beside the cross, above it unless that would leave the chart, and
      // staggered so that two teams going out at once stay readable.
      const lift = 6 + 12 * (out.index % 2);
      const ly = py - lift - 12 < 0 ? py + lift + 12 : py - lift;
      c.textAlign = px > chart.width / 2 ? "right" : "left";
      c.fillText(
        "team " + out.team + " out: " + out.reason,
        px + (px > chart.width / 2 ? -8 : 8),
        ly,
      );
    }
    // The costliest moves: a disc with its rank on the mover's line.
    c.textAlign = "center";
    c.textBaseline = "middle";
    c.font = "bold 10px sans-serif";
    for (let team = 0; team < 2; ++team)
      for (const judged of costliest[team]) {
        const px = chartX(judged.position),
          py = chartY(turns[judged.position].scores[team]);
        c.fillStyle = teamColour[team];
        c.beginPath();
        c.arc(px, py, 7, 0, 2 * Math.PI);
        c.fill();
        c.strokeStyle = "#fff";
        c.lineWidth = 1.5;
        c.stroke();
        c.fillStyle = "#fff";
        c.fillText(String(judged.rank), px, py + 0.5);
      }
    c.font = "11px sans-serif";
    c.textBaseline = "bottom";
    c.textAlign = "left";
    c.fillStyle = teamColour[0];
    c.fillText("team 0", chartBox.left + 6, chartBox.top + 14);
    c.fillStyle = teamColour[1];
    c.fillText("team 1", chartBox.left + 56, chartBox.top + 14);
  }

  // ---- The position shown ------------------------------------------------------

  // -1 is the start, before turn #0; k shows the field after turns[k].
  let position = -1;
  const slider = $("slider");
  slider.max = String(last);

  function show(k) {
    position = Math.max(-1, Math.min(last, k));
    drawField(fields[position + 1]);
    drawMarks(turns[position]);
    drawChart(position);
    const scores = position < 0 ? startScores : turns[position].scores;
    for (let team = 0; team < 2; ++team) {
      text($("score-" + team), String(scores[team]));
      const out = outOf[team];
      const status = $("status-" + team);
      if (out && out.position <= position) {
        status.className = "status out";
        text(status, "out at turn #" + out.turn + ": " + reasonWords(out));
      } else {
        status.className = "status muted";
        text(status, "in the game");
      }
    }
    // A team that is out passes: it is never the one to move. The one that
    // plays next is.
    let next = -1;
    for (let k = position + 1; k <= last && next < 0; ++k)
      if (turns[k].played) next = turns[k].team;
    for (let team = 0; team < 2; ++team)
      $("team-" + team).classList.toggle("moving", team === next);

    const now = $("now");
    now.textContent = "";
    if (position < 0) {
      now.append("Start: team " + (next < 0 ? 0 : next) + " moves first.");
      $("stderr-box").hidden = true;
    } else {
      const turn = turns[position];
      now.append("Turn #" + turn.turn + ": team " + turn.team + " (" + player(turn.team) + ") ");
      if (turn.played && turn.colour === -1) {
        now.append("gave no colour, in " + formatMs(turn.ms) + " ms.");
      } else if (turn.played) {
        now.append("named colour ");
        now.appendChild(swatch(turn.colour));
        now.append(turn.colour + " in " + formatMs(turn.ms) + " ms.");
      } else {
        now.append("is out and passes.");
      }
      const judged = judgedAt.get(position);
      if (judged) {
        const line = document.createElement("div");
        line.id = "judged";
        line.className = "judged" + (judged.rank ? " costly team-" + judged.team : "");
        line.textContent =
          (judged.rank ? "The " + costlyLabel(judged) + ": " : "The review: ") +
          judgedWords(judged) +
          ".";
        now.appendChild(line);
      }
      if (turn.played && isProgram[turn.team]) {
        const facts = document.createElement("div");
        facts.id = "facts";
        facts.className = "muted";
        facts.textContent =
          "Its program: " + (programFacts(turn) || "no word from its launcher") + ".";
        now.appendChild(facts);
      }
      for (const out of turn.out) {
        const line = document.createElement("div");
        line.className = "out";
        line.textContent =
          "Team " + out.team + " went out: " + reasonWords({ ...out, position }) + ".";
        now.appendChild(line);
        // What the program said last is where a bot writer looks first.
        const tail = out.team === turn.team ? lastLines(turn.stderr, 12) : "";
        if (tail) {
          const intro = document.createElement("div");
          intro.className = "muted";
          intro.textContent = "The end of its standard error in this turn:";
          now.appendChild(intro);
          const pre = stream(tail);
          pre.id = "out-stderr";
          now.appendChild(pre);
        }
      }
      // Where the end shown above is all there was, the box would only
      // repeat it.
      const shownWhole =
        $("out-stderr") !== null && lastLines(turn.stderr, 12) === lastLines(turn.stderr, Infinity);
      const box = $("stderr-box");
      box.hidden = !(turn.played && isProgram[turn.team]) || shownWhole;
      const bytes = turn.stderr ? new TextEncoder().encode(turn.stderr).length : 0;
      text(
        $("stderr-title"),
        "Standard error of team " +
          turn.team +
          " (" +
          player(turn.team) +
          ") in turn #" +
          turn.turn +
          (bytes ? ": " + bytes + (bytes === 1 ? " byte" : " bytes") : ": nothing"),
      );
      text($("stderr"), turn.stderr || "");
      $("stderr").hidden = !turn.stderr;
    }
    showNotes(position < 0 ? null : turns[position]);
    const end = $("result");
    end.hidden = position !== last;
    if (position === last) {
      const s = result.scores;
      text(
        end,
        result.winner_team === null || result.winner_team === undefined
          ? "Result: a draw, " + s[0] + " : " + s[1] + "."
          : "Result: team " +
              result.winner_team +
              " (" +
              result.winner +
              ") wins, " +
              s[0] +
              " : " +
              s[1] +
              ".",
      );
    }

    slider.value = String(position);
    text(
      $("turn-label"),
      position < 0
        ? "start, 0 of " + turns.length
        : "turn #" + turns[position].turn + ", " + (position + 1) + " of " + turns.length,
    );
    rows.forEach((row, k) => row.classList.toggle("current", k === position));
    if (position >= 0) {
      const box = rows[position].parentElement.parentElement.parentElement;
      const row = rows[position];
      if (
        row.offsetTop < box.scrollTop + 30 ||
        row.offsetTop + row.offsetHeight > box.scrollTop + box.clientHeight
      )
        box.scrollTop = row.offsetTop - box.clientHeight / 2;
    }
    const hash = "#turn=" + (position < 0 ? "start" : turns[position].turn);
    if (location.hash !== hash) {
      try {
        history.replaceState(null, "", hash);
      } catch (e) {
        /* some file views refuse it */
      }
    }
  }

  // What the mover noted in its turn, as text, and the cells it marked, in
  // its own view as it wrote them.
  function showNotes(turn) {
    const notes = turn && Array.isArray(turn.notes) ? turn.notes : [];
    const marks = turn && Array.isArray(turn.marks) ? turn.marks : [];
    const leftOut = turn && turn.notes_left_out > 0 ? turn.notes_left_out : 0;
    const box = $("notes-box");
    box.hidden = !notes.length && !marks.length && !leftOut;
    if (box.hidden) return;
    text(
      $("notes-title"),
      "Notes of team " + turn.team + " (" + player(turn.team) + ") in turn #" + turn.turn + ":",
    );
    const list = $("notes");
    list.textContent = "";
    for (const note of notes) {
      const item = document.createElement("li");
      item.textContent = String(note);
      list.appendChild(item);
    }
    const marked = marks.length
      ? "marked " +
        marks.map((m) => "(" + m[0] + ", " + m[1] + ")").join(", ") +
        (turn.team === 1 ? " in its turned view" : "")
      : "";
    text(
      $("marks-list"),
      marked + (leftOut ? (marked ? "; " : "") + leftOut + " more left out" : ""),
    );
  }

  function positionOfHash() {
    const match = /(?:^#|&)turn=([^&]*)/.exec(location.hash);
    if (!match || match[1] === "start") return -1;
    if (match[1] === "end") return last;
    const turn = Number(match[1]);
    if (!Number.isFinite(turn)) return -1;
    const k = turns.findIndex((t) => t.turn === turn);
    return k >= 0 ? k : turn > (last >= 0 ? turns[last].turn : 0) ? last : -1;
  }

  // ---- Playing ---------------------------------------------------------------

  let timer = null;
  const speed = $("speed");
  const playButton = $("play");
  function pause() {
    if (timer !== null) clearInterval(timer);
    timer = null;
    playButton.innerHTML = "&#x25B6; play";
  }
  function start() {
    pause();
    if (position >= last) show(-1);
    timer = setInterval(
      () => {
        if (position >= last) {
          pause();
          return;
        }
        show(position + 1);
      },
      1000 / Number(speed.value),
    );
    playButton.innerHTML = "&#x275A;&#x275A; pause";
  }
  const toggle = () => (timer === null ? start() : pause());
  function changeSpeed(by) {
    const k = Math.max(0, Math.min(speed.options.length - 1, speed.selectedIndex + by));
    speed.selectedIndex = k;
    if (timer !== null) start();
  }

  playButton.addEventListener("click", toggle);
  $("first").addEventListener("click", () => {
    pause();
    show(-1);
  });
  $("back").addEventListener("click", () => {
    pause();
    show(position - 1);
  });
  $("forward").addEventListener("click", () => {
    pause();
    show(position + 1);
  });
  $("last").addEventListener("click", () => {
    pause();
    show(last);
  });
  slider.addEventListener("input", () => {
    pause();
    show(Number(slider.value));
  });
  speed.addEventListener("change", () => {
    if (timer !== null) start();
  });
  chart.addEventListener("click", (event) => {
    const box = chart.getBoundingClientRect();
    const x = ((event.clientX - box.left) * chart.width) / box.width;
    const span = chart.width - chartBox.left - chartBox.right;
    pause();
    show(Math.round(((x - chartBox.left) / span) * turns.length) - 1);
  });
  document.addEventListener("keydown", (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const actions = {
      " ": toggle,
      ArrowLeft: () => {
        pause();
        show(position - 1);
      },
      ArrowRight: () => {
        pause();
        show(position + 1);
      },
      Home: () => {
        pause();
        show(-1);
      },
      End: () => {
        pause();
        show(last);
      },
      ArrowUp: () => changeSpeed(1),
      ArrowDown: () => changeSpeed(-1),
    };
    const action = actions[event.key];
    if (!action) return;
    // The keys mean the same wherever the focus is, also on the slider.
    event.preventDefault();
    action();
  });
  // A focused button would take Space as a press of its own when the key
  // comes up.
  document.addEventListener("keyup", (event) => {
    if (event.key === " ") event.preventDefault();
  });
  window.addEventListener("hashchange", () => {
    const k = positionOfHash();
    if (k !== position) {
      pause();
      show(k);
    }
  });

  placeSliderMarks();
  window.addEventListener("resize", placeSliderMarks);
  show(positionOfHash());
})();
