// Records made for the page's tests: only the fields a test names differ from plain defaults.
import type { DeadlineDto, TaskDto, TopicDto } from "../src/backend/commands";

let made = 0;

// A task of project "p" titled by its id, each one made later than the last placed after it.
export function boardTask(id: string, more: Partial<TaskDto> = {}): TaskDto {
  made++;
  return {
    id,
    projectId: "p",
    priority: "none",
    title: id,
    position: made * 1024,
    createdAt: "",
    updatedAt: "",
    ...more,
  };
}

// A task of project "p" as the backend stores it, titled by its id in capitals, at `position`.
export function storedTask(id: string, position: number, more: Partial<TaskDto> = {}): TaskDto {
  return {
    id,
    projectId: "p",
    priority: "none",
    title: id.toUpperCase(),
    position,
    createdAt: "2024-01-01T00:00:00Z",
    updatedAt: "2024-01-01T00:00:00Z",
    ...more,
  };
}

// An open deadline of project "p1" named by its id, falling on `date`.
export function deadlineRecord(id: string, date: string, extra: Partial<DeadlineDto> = {}): DeadlineDto {
  return {
    id,
    projectId: "p1",
    name: id,
    date,
    description: "",
    done: false,
    createdAt: "2025-01-01T00:00:00Z",
    ...extra,
  };
}

// An open topic of project "p1" with no description.
export function topicRecord(id: string, name: string, extra: Partial<TopicDto> = {}): TopicDto {
  return {
    id,
    projectId: "p1",
    name,
    description: "",
    state: "",
    resolution: "",
    createdAt: "",
    updatedAt: "",
    ...extra,
  };
}
