// The theme, applied as soon as it is chosen.
import { chooseTheme, theme, themes } from "../../state/theme";

export function Appearance() {
  const current = theme.value ?? "default";
  return (
    <section class="panel" aria-labelledby="theme-heading">
      <h2 id="theme-heading" class="panel-title">
        Theme
      </h2>
      <div class="theme-choices" role="radiogroup" aria-labelledby="theme-heading">
        {themes.map((entry) => (
          <label key={entry.name} class={`theme-choice theme-preview-${entry.name}`}>
            <input
              type="radio"
              name="theme"
              value={entry.name}
              checked={current === entry.name}
              onChange={() => chooseTheme(entry.name)}
            />
            <span class="theme-swatch" aria-hidden="true">
              <span class="swatch-sidebar" />
              <span class="swatch-line" />
              <span class="swatch-line short" />
            </span>
            <span class="theme-name">{entry.label}</span>
          </label>
        ))}
      </div>
      <p class="panel-note">The window's frame takes the new colour at the next start.</p>
    </section>
  );
}
