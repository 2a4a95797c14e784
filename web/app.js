// The page: one script, one module per area. `backend` is the one place that calls commands; every
// other module asks it, and every failure it reports reaches the person through `notices`.
"use strict";

// ---- backend: the command channel ----
const backend = (() => {
  // Calls command `name` with `args`; resolves to its answer, rejects with an Error whose message
  // is the command's rejection text.
  function call(name, args = {}) {
    return window.tessel.invoke(name, args);
  }

  return Object.freeze({ call });
})();

// ---- notices: telling the person what went wrong ----
const notices = (() => {
  const banner = document.getElementById("error");
  const text = document.getElementById("error-text");

  function showError(error) {
    text.textContent = error instanceof Error ? error.message : String(error);
    banner.hidden = false;
  }

  function clear() {
    banner.hidden = true;
    text.textContent = "";
  }

  document.getElementById("error-dismiss").addEventListener("click", clear);

  // Runs `work` (a function returning a promise); a failure is shown and gives undefined.
  async function attempt(work) {
    try {
      const result = await work();
      clear();
      return result;
    } catch (error) {
      showError(error);
      return undefined;
    }
  }

  return Object.freeze({ showError, clear, attempt });
})();

// ---- theme: the colours of the theme the settings name ----
const theme = (() => {
  const known = new Set(["default", "neon", "paper"]);

  function apply(name) {
    document.documentElement.dataset.theme = known.has(name) ? name : "default";
  }

  // Reads the theme once; the page keeps the default look when it cannot.
  async function load() {
    try {
      apply(await backend.call("get_theme"));
    } catch (_) {
      apply("default");
    }
  }

  return Object.freeze({ apply, load });
})();

// ---- projects: list, create, rename, delete, sections, image ----
const projects = (() => {
  const sectionWords = ["wiki", "meetings", "topics", "actors", "deadlines", "standups"];
  const list = document.getElementById("project-list");
  const empty = document.getElementById("projects-empty");
  const template = document.getElementById("project-template");
  const createForm = document.getElementById("create-project-form");
  const nameInput = document.getElementById("new-project-name");

  function cardOf(id) {
    return list.querySelector(`li.project[data-id="${CSS.escape(id)}"]`);
  }

  function render(project) {
    const card = cardOf(project.id) || template.content.firstElementChild.cloneNode(true);
    card.dataset.id = project.id;
    card.querySelector(".project-name").textContent = project.name;
    const image = card.querySelector(".project-image");
    image.style.backgroundImage = project.imageDataUrl ? `url("${project.imageDataUrl}")` : "";
    image.classList.toggle("has-image", Boolean(project.imageDataUrl));
    card.querySelector(".image-clear").hidden = !project.imageDataUrl;
    const shown = new Set(project.sections || []);
    const choices = card.querySelector(".section-choices");
    choices.replaceChildren(...sectionWords.map((word) => {
      const label = document.createElement("label");
      const box = document.createElement("input");
      box.type = "checkbox";
      box.value = word;
      box.checked = shown.has(word);
      label.append(box, " ", word);
      return label;
    }));
    if (!card.isConnected) {
      wire(card);
      list.append(card);
    }
    updateEmpty();
    return card;
  }

  function remove(id) {
    cardOf(id)?.remove();
    updateEmpty();
  }

  function updateEmpty() {
    empty.hidden = list.children.length > 0;
  }

  function wire(card) {
    const id = () => card.dataset.id;
    const renameForm = card.querySelector(".rename-form");
    const renameInput = card.querySelector(".rename-input");

    card.querySelector(".rename").addEventListener("click", () => {
      renameInput.value = card.querySelector(".project-name").textContent;
      renameForm.hidden = false;
      renameInput.focus();
    });
    card.querySelector(".rename-cancel").addEventListener("click", () => {
      renameForm.hidden = true;
    });
    renameForm.addEventListener("submit", async (event) => {
      event.preventDefault();
      const done = await notices.attempt(async () => {
        await backend.call("rename_project", { id: id(), name: renameInput.value });
        return true;
      });
      if (done) {
        renameForm.hidden = true;
        await refresh();
      }
    });

    const deleteButton = card.querySelector(".delete");
    deleteButton.addEventListener("click", async () => {
      if (deleteButton.dataset.armed !== "true") {
        deleteButton.dataset.armed = "true";
        deleteButton.textContent = "Confirm delete";
        return;
      }
      const done = await notices.attempt(async () => {
        await backend.call("delete_project", { id: id() });
        return true;
      });
      if (done) remove(id());
    });

    card.querySelector(".sections-save").addEventListener("click", async () => {
      const sections = [...card.querySelectorAll(".section-choices input:checked")]
        .map((box) => box.value);
      const project = await notices.attempt(() =>
        backend.call("set_project_sections", { id: id(), sections }));
      if (project) render(project);
    });

    card.querySelector(".image-choose").addEventListener("click", async () => {
      const project = await notices.attempt(() =>
        backend.call("pick_and_set_project_image", { id: id() }));
      if (project) render(project);
    });

    card.querySelector(".image-clear").addEventListener("click", async () => {
      const done = await notices.attempt(async () => {
        await backend.call("clear_project_image", { id: id() });
        return true;
      });
      if (done) await refresh();
    });
  }

  async function refresh() {
    const all = await notices.attempt(() => backend.call("list_projects"));
    if (!all) return;
    const ids = new Set(all.map((project) => project.id));
    for (const card of [...list.children]) {
      if (!ids.has(card.dataset.id)) card.remove();
    }
    for (const project of all) list.append(render(project));
    updateEmpty();
  }

  createForm.addEventListener("submit", async (event) => {
    event.preventDefault();
    const project = await notices.attempt(() =>
      backend.call("create_project", { name: nameInput.value }));
    if (project) {
      nameInput.value = "";
      render(project);
    }
  });

  return Object.freeze({ refresh });
})();

// ---- start: reading only; loading the page changes no data ----
(async () => {
  await theme.load();
  await projects.refresh();
})();
